# SPDX-License-Identifier: MIT
# Run by cpack once the zip is made. As it comes from CPack, the zip holds its members in the
# order the folder gave them, their times in local time, and the builder's user and group:
# Debian's strip-nondeterminism puts them in order, with the release's time in UTC (or
# SOURCE_DATE_EPOCH's, where it is set) and no owner.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch)
    execute_process(COMMAND dpkg-parsechangelog -l ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog
                            -STimestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
foreach(zip ${CPACK_PACKAGE_FILES})
    execute_process(COMMAND strip-nondeterminism --type zip --timestamp ${epoch} ${zip}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
