# Sourced by the shell runs: the texts the program shows, through its catalog (tests/e2e/catalog.py).
# Gives $run_language, the language a run that can show either chooses in its settings, and
# shown_text CONTEXT SOURCE [VALUE...], that entry's text in it; "$catalog" LANGUAGE CONTEXT SOURCE
# [VALUE...] gives it in another.
catalog=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../e2e/catalog.py")
run_language=$("$catalog" --run-language)
shown_text() { "$catalog" "$run_language" "$@"; }
