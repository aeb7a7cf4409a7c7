# SPDX-License-Identifier: MIT
# Sourced by the tests' scripts. needs TASK COMMAND...: fails, with the set-up task that installs
# them, where a command is missing.
needs() {
    local task=$1 command missing=()
    shift
    for command; do command -v "$command" >/dev/null || missing+=("$command"); done
    [[ ${#missing[@]} -eq 0 ]] || { echo "FAIL: no ${missing[*]} here: run scripts/setup $task"; exit 1; }
}
