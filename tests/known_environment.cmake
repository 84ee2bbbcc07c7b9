# Read by ctest before it runs any test: every test starts from the environment
# a CI machine gives, whatever the shell that starts ctest has set. A desktop
# terminal's COLORTERM, a user's NO_COLOR or ~/.config/velkorn/words would
# otherwise change what the program draws and says. A test that needs one of
# these sets it itself.
execute_process(COMMAND "@CMAKE_COMMAND@" -E environment OUTPUT_VARIABLE environment)
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]*=" names "${environment}")
foreach(name IN LISTS names)
    string(REGEX REPLACE "^\n?([A-Za-z_][A-Za-z0-9_]*)=$" "\\1" name "${name}")
    # The program's own settings, the colours and terminal it draws for, the
    # command processor, the user's folders, the locale, the sound's
    # configuration.
    if(name MATCHES "^(VELKORN_|XDG_|LC_)" OR name MATCHES
            "^(COLORTERM|NO_COLOR|COLORFGBG|TERM|TERMINFO|TERMINFO_DIRS|COMSPEC|LANG|LANGUAGE|LOCPATH|TZ|ALSA_CONFIG_PATH|ALSA_CARD|TMUX|TMUX_TMPDIR|STY|DISPLAY|WAYLAND_DISPLAY)$")
        unset(ENV{${name}})
    endif()
endforeach()
# A home of the tests' own: empty but for what the program keeps there itself
# (the lexicon's cache), so that no user's words file is read.
set(test_home "${CMAKE_CURRENT_LIST_DIR}/test_home")
file(MAKE_DIRECTORY "${test_home}")
set(ENV{HOME} "${test_home}")
