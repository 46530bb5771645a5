#!/usr/bin/env bash
# The completion script and the manual page as a user meets them.
#   completion SOURCES SCRIPT: what Tab offers for a table of command lines,
#     SCRIPT being the completion as the build made it (data/completion/rzq.in
#     with the kernel's forms);
#   manuel SOURCES PAGE: the page as the build made it (data/man/rzq.1 with
#     the version and the kernel's forms) renders under LC_ALL=C without a
#     troff warning, and nothing of the build is left unfilled in it.
# Exit status 77 (skipped) when bash-completion or man is not installed.
set -uo pipefail

mode=$1
sources=$2

case $mode in
  manuel)
    command -v man >/dev/null || exit 77
    if grep -n '@[A-Z_]*@' "$3"; then
      echo "rzq.1 : des champs de la construction ne sont pas remplis"
      exit 1
    fi
    avertissements=$(LC_ALL=C man --warnings -l "$3" 2>&1 >/dev/null)
    if [[ -n $avertissements ]]; then
      echo "rzq.1 sous LC_ALL=C : $avertissements"
      exit 1
    fi
    ;;
  completion)
    [[ -r /usr/share/bash-completion/bash_completion ]] || exit 77
    # shellcheck disable=SC1091
    source /usr/share/bash-completion/bash_completion
    # shellcheck disable=SC1091
    source "$3"
    dossier=$(mktemp -d)
    trap 'rm -rf "$dossier"' EXIT
    touch "$dossier/un.bin" "$dossier/deux.bin"
    cd "$dossier" || exit 1
    echec=0
    # The words typed (the last one being completed), then what Tab offers.
    verifier() {
      local attendu=$1
      shift
      COMP_WORDS=("$@")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="${COMP_WORDS[*]}"
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _rzq
      local obtenu=
      if ((${#COMPREPLY[@]})); then
        obtenu=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
      fi
      if [[ $obtenu != "$attendu" ]]; then
        echo "rzq ${*:2} : attendu « $attendu », obtenu « $obtenu »"
        echec=1
      fi
    }
    verifier "1 2 3 4 5 all each " rzq speed --method=
    verifier "portable " rzq speed --form=p
    verifier "1 2 3 4 5 all each " rzq stats --method ""
    verifier "deux.bin un.bin " rzq filetest ""
    verifier "" rzq filetest un.bin ""
    verifier "deux.bin un.bin " rzq filetest --seed 3 ""
    verifier "selftest " rzq -q se
    verifier "--iterations " rzq -q selftest --it
    verifier "--wide " rzq speed --wi
    verifier "flux " rzq fl
    verifier "help " rzq he
    verifier "selftest speed stats " rzq help s
    verifier "" rzq help speed ""
    verifier "a aleatoire croissante " rzq flux --input=
    verifier "1 2 3 4 5 all " rzq flux --method ""
    verifier "evaluate " rzq ev
    verifier "--keys --keys-from --keys-to " rzq evaluate --key
    verifier "1 2 3 4 5 all each " rzq evaluate --method=
    verifier "" rzq evaluate --keys ""
    touch un.json
    verifier "un.json " rzq evaluate --merge ""
    exit $echec
    ;;
esac
