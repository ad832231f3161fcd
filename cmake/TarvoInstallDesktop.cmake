# Install-time part of TarvoInstall.cmake: the link to the program in the
# binary folder and the desktop entry, both naming the prefix chosen for this
# installation. Reads TARVO_DESKTOP_ID, TARVO_INSTALL_BINDIR,
# TARVO_INSTALL_DATADIR, TARVO_LINK_TARGET and TARVO_DESKTOP_TEMPLATE.
set(bin "${CMAKE_INSTALL_PREFIX}/${TARVO_INSTALL_BINDIR}")
set(applications "${CMAKE_INSTALL_PREFIX}/${TARVO_INSTALL_DATADIR}/applications")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin}" "$ENV{DESTDIR}${applications}")

set(link "$ENV{DESTDIR}${bin}/${TARVO_DESKTOP_ID}")
message(STATUS "Installing: ${link}")
file(REMOVE "${link}")
file(CREATE_LINK "${TARVO_LINK_TARGET}" "${link}" SYMBOLIC)

# The Exec key: the program's path, quoted when it holds a character the
# desktop entry format reserves (with ", `, $ and \ escaped inside the quotes,
# and every \ doubled once more for the key's own escaping).
set(exec "${bin}/${TARVO_DESKTOP_ID}")
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\\\"" exec "${exec}")
    string(REPLACE "`" "\\\\`" exec "${exec}")
    string(REPLACE "$" "\\\\$" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
set(TARVO_DESKTOP_EXEC "${exec}")

set(entry "$ENV{DESTDIR}${applications}/${TARVO_DESKTOP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${TARVO_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
