#!/usr/bin/env bash
# The bash completion of tarvolin-cli loads in a plain bash and completes commands, options and
# the ids of stored runs. Usage: completion_test.sh COMPLETION_FILE
set -u
shopt -s extglob
source "$1" || { echo "FAIL: the completion file does not load"; exit 1; }
failures=0

# What completing the words (the last one being typed) offers, sorted, on one line.
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tarvolin_cli tarvolin-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
    local what=$1 wanted=$2 got=$3
    if [[ $got == "$wanted" ]]; then echo "ok:   $what"; else echo "FAIL: $what: wanted '$wanted', got '$got'"; failures=$((failures + 1)); fi
}

# A stand-in for the program that lists two runs, as `runs` does.
tarvolin-cli() {
    [[ $1 == runs ]] && printf '3\t2026-01-02 03:04:05\t灯具\tstopped\t12\n17\t2026-01-03 03:04:05\t五金\tfinished\t40\n'
}

expect "a command" "search " "$(offered tarvolin-cli se)"
expect "every command" "--help --version backup export forget resume runs search " "$(offered tarvolin-cli '')"
expect "an option of search" "--format " "$(offered tarvolin-cli search 灯具 --form)"
expect "the formats" "csv " "$(offered tarvolin-cli search 灯具 --format c)"
expect "run ids for resume" "17 3 " "$(offered tarvolin-cli resume '')"
expect "run ids for forget" "17 " "$(offered tarvolin-cli forget 1)"
expect "forget's options" "--yes " "$(offered tarvolin-cli forget 3 --y)"
exit $((failures > 0))
