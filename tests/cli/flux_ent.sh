#!/usr/bin/env bash
# ent reads the cipher stream that `rzq flux` writes (about 1 MB of it) for
# each of the self-tests' inputs, and `rzq stats` measures the same inputs with
# the same seed and method, each row from the generator seeded anew: both must
# see the same streams, so ent's size, entropy and chi-square must be each
# row's to the precision ent prints. Skipped (77) only
# where ent is not installed.
#   flux_ent.sh RZQ
set -euo pipefail

rzq="$1"
if ! command -v ent >/dev/null 2>&1; then
  echo "ent n'est pas installé : test sauté (bash scripts/install-deps.sh test l'installe)"
  exit 77
fi

dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT

graine=20261217
octets=350000  # plain bytes: about 1 MB of cipher stream (3 bytes a block on average)
for methode in all 4; do
  "$rzq" stats --quiet --json --seed "$graine" --method "$methode" --bytes "$octets" \
    >"$dossier/stats.json"
  for entree in a aleatoire croissante; do
  "$rzq" flux --quiet --seed "$graine" --method "$methode" --bytes "$octets" --input "$entree" \
    >"$dossier/flux"
  ent "$dossier/flux" >"$dossier/ent"
  python3 - "$dossier/ent" "$dossier/stats.json" "$methode" "$entree" <<'PY'
import json, re, sys

ent = open(sys.argv[1]).read()
methode = sys.argv[3]
# The JSON names each input as --input does; the control's row is not the cipher's.
entree = sys.argv[4]
lignes = [l for l in json.load(open(sys.argv[2])) if l["input"] == entree and not l["control"]]
assert len(lignes) == 1 and lignes[0]["method"] == methode, lignes
ligne = lignes[0]

def valeur(motif):
    trouve = re.search(motif, ent)
    if not trouve:
        sys.exit(f"ent n'a pas écrit « {motif} » :\n{ent}")
    return trouve.group(1)

# ent prints the entropy with 6 decimals and the chi-square with 2.
entropie = valeur(r"Entropy = ([0-9.]+) bits per byte")
taille = int(valeur(r"this ([0-9]+) byte file"))
khi = valeur(r"Chi square distribution for [0-9]+ samples is ([0-9.]+)")
erreurs = []
if taille != ligne["cipher_bytes"]:
    erreurs.append(f"taille : ent {taille}, stats {ligne['cipher_bytes']}")
if taille < 1_000_000:
    erreurs.append(f"ent n'a lu que {taille} octets")
# Within half a unit of the last printed digit (and a hair for the rounding of
# two sums made in different orders).
if abs(float(entropie) - ligne["entropy_bits"]) > 0.5e-6 + 1e-12:
    erreurs.append(f"entropie : ent {entropie}, stats {ligne['entropy_bits']!r}")
if abs(float(khi) - ligne["chi_square"]) > 0.5e-2 + 1e-9:
    erreurs.append(f"khi-deux : ent {khi}, stats {ligne['chi_square']!r}")
print(f"{entree}, méthode {methode} : {taille} octets, entropie ent {entropie} / stats "
      f"{ligne['entropy_bits']:.9f}, khi-deux ent {khi} / stats {ligne['chi_square']:.4f}")
if erreurs:
    sys.exit("\n".join(erreurs))
PY
  done
done
