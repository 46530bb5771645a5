# Sourced by run.sh and test.sh: each phase shows one line on the terminal,
# its tools' full output goes to a log file under build/journaux/, and that
# log is printed when the phase fails.
journaux=build/journaux

# etape NAME TITLE COMMAND...: runs COMMAND with its output in NAME's log.
etape() {
  local nom="$1" titre="$2" debut=$SECONDS statut=0
  shift 2
  mkdir -p "$journaux"
  local journal="$journaux/$nom.log"
  printf '%s… ' "$titre"
  "$@" >"$journal" 2>&1 </dev/null || statut=$?
  if ((statut == 0)); then
    printf 'fait en %d s\n' $((SECONDS - debut))
  else
    printf 'ÉCHEC (statut %d, %d s) ; journal complet : %s\n' "$statut" $((SECONDS - debut)) "$journal"
    cat "$journal" >&2
    exit "$statut"
  fi
}
