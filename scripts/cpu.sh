# SPDX-License-Identifier: MIT
# Sourced by scripts/test, scripts/fresh-root-check and .ci/run, under their own set -euo pipefail:
# cpu prints the seconds of processor time, user and system, that the shell's ended children have
# used. Where the cores are busy, that is what a step costs.
#   . scripts/cpu.sh; before=$(cpu); ...; echo "$(($(cpu) - before)) s"
# shellcheck shell=bash
cpu_ticks=$(getconf CLK_TCK)
cpu() {
    local stat
    read -ra stat <"/proc/$$/stat"
    echo $(((stat[15] + stat[16]) / cpu_ticks))
}
