#!/usr/bin/env bash
# The README's recipe: GNU parallel measures the slices of one evaluation,
# `rzq evaluate --merge` reads them back, and the figures are those of the
# whole run measured at once. Skipped (77) only where parallel is not
# installed.
#   evaluate_parallel.sh RZQ
set -euo pipefail

rzq="$1"
if ! command -v parallel >/dev/null 2>&1; then
  echo "parallel n'est pas installé : test sauté (bash scripts/install-deps.sh test l'installe)"
  exit 77
fi

dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT
cd "$dossier"

options=(--seed 42 --keys 9 --bytes 10000 --quiet)
parallel --will-cite --link --jobs 3 \
  "'$rzq' evaluate ${options[*]} --jobs 2 --keys-from {1} --keys-to {2} --partial > tranche-{1}.json" \
  ::: 0 4 6 ::: 4 6 9
"$rzq" evaluate --merge --json tranche-*.json >fusion.json
"$rzq" evaluate "${options[@]}" --json >entiere.json
if ! cmp -s fusion.json entiere.json; then
  echo "la fusion des tranches diffère de l'évaluation entière :"
  diff fusion.json entiere.json | head -20
  exit 1
fi
echo "fusion de 3 tranches identique à l'évaluation entière ($(wc -c <entiere.json) octets)"
