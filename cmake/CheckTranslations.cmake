# Fails when the English translation lacks a text of the sources or leaves one unfinished: runs
# lupdate over the sources into a copy of the .ts, as `update_translations` would, and looks for
# what it marks unfinished (a new text, or one whose source changed). The tree's .ts is left as it
# is. Run as a test: cmake -DLUPDATE=... -DTS_FILE=... -DSOURCES_LIST=... -DWORK_DIR=... -P this.
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(ts_name "${TS_FILE}" NAME)
set(copy "${WORK_DIR}/${ts_name}")
file(COPY_FILE "${TS_FILE}" "${copy}")
execute_process(
    COMMAND "${LUPDATE}" -silent -locations none -no-obsolete "@${SOURCES_LIST}" -ts "${copy}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status}): ${errors}")
endif()
file(READ "${copy}" text)
string(REGEX MATCHALL "<source>[^<]*(<byte[^>]*>[^<]*)*</source>[ \t\r\n]*<translation type=\"unfinished\""
       unfinished "${text}")
list(LENGTH unfinished count)
if(count GREATER 0)
    string(REGEX REPLACE "[ \t\r\n]*<translation type=\"unfinished\"" "" listed "${unfinished}")
    string(REPLACE ";" "\n  " listed "${listed}")
    message(FATAL_ERROR "${count} text(s) without an English translation in ${TS_FILE}: run "
                        "`cmake --build build --target update_translations` and translate:\n  ${listed}")
endif()
message(STATUS "Every text of the sources has its English translation")
