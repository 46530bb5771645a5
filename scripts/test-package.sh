#!/usr/bin/env bash
# Tests the Debian package that scripts/package.sh made (build/package/rzq_*.deb):
#   1. its contents, its version against `rzq --version`, desktop-file-validate,
#      appstreamcli validate and lintian (no error); then that the build is
#      reproducible: the last commit packaged again from two clones, in two
#      folders, one after the other, gives two identical .deb (cmp);
#   2. both windows started from their desktop entries by dex under Xvfb, each
#      with its icon found in the hicolor theme;
#   3. in a fresh Debian 12 root made by debootstrap from the package mirror:
#      `apt-get install ./rzq_….deb`, then rzq --version, rzq selftest,
#      man -w rzq, the completion of `rzq sp<Tab>` and both windows on the
#      offscreen platform; then the package purged, and nothing of it left.
# RZQ_RACINE=DIR copies a root made before by the same debootstrap instead of
# making one; RZQ_MIROIR names the mirror (default: the first of apt's sources).
# Needs root (debootstrap, chroot), the mirror, and the test packages of
# scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

paquets=(build/package/rzq_*_amd64.deb)
[ -f "${paquets[0]}" ] || { echo "Aucun paquet dans build/package : lancez scripts/package.sh." >&2; exit 2; }
((${#paquets[@]} == 1)) || { echo "Plusieurs paquets dans build/package : ${paquets[*]}" >&2; exit 2; }
paquet="$(realpath "${paquets[0]}")"
travail="$(mktemp -d)"
racine="$travail/racine"

# Whatever ends the script (success, a failed check, Ctrl-C, a signal), the
# windows, their launchers and the X server it started are ended, the root's
# mounts undone and its folder removed.
xvfb=
lances=()
nettoyer() {
  local statut=$? pid
  trap - EXIT INT TERM HUP
  for pid in "${lances[@]}"; do
    pkill -TERM -P "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
  done
  if [ -n "$xvfb" ]; then kill -TERM "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  umount -R "$racine" 2>/dev/null || true
  rm -rf "$travail"
  exit "$statut"
}
trap nettoyer EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

echec() {
  echo "ÉCHEC : $*" >&2
  exit 1
}

# What the package must install, and only that.
attendu="./usr/bin/RZQFileTester
./usr/bin/RZQTester
./usr/bin/rzq
./usr/share/applications/rzqfiletester.desktop
./usr/share/applications/rzqtester.desktop
./usr/share/bash-completion/completions/rzq
./usr/share/doc/rzq/changelog.gz
./usr/share/doc/rzq/copyright
./usr/share/icons/hicolor/scalable/apps/rzqfiletester.svg
./usr/share/icons/hicolor/scalable/apps/rzqtester.svg
./usr/share/man/man1/RZQFileTester.1.gz
./usr/share/man/man1/RZQTester.1.gz
./usr/share/man/man1/rzq.1.gz
./usr/share/metainfo/fr.rzq.RZQ.metainfo.xml"

echo "== Paquet : $paquet ($(stat -c %s "$paquet") octets)"
fichiers="$(dpkg-deb --fsys-tarfile "$paquet" | tar -t | grep -v '/$' | sort)"
[ "$fichiers" = "$attendu" ] || echec "contenu inattendu :
$(diff <(echo "$attendu") <(echo "$fichiers") || true)"

extrait="$travail/extrait"
dpkg-deb -x "$paquet" "$extrait"
version="$(dpkg-deb -f "$paquet" Version)"
version_rzq="$("$extrait/usr/bin/rzq" --version)"
premiere="${version_rzq%%$'\n'*}"
[[ "$premiere" == "rzq $version" || "$premiere" == "rzq $version "* ]] ||
  echec "la version du paquet ($version) n'est pas celle de rzq --version : $version_rzq"
grep -q "version=\"$version\"" "$extrait/usr/share/metainfo/fr.rzq.RZQ.metainfo.xml" ||
  echec "la métadonnée AppStream ne nomme pas la version $version"
dpkg-deb -f "$paquet" Depends

echo "== desktop-file-validate, appstreamcli validate, lintian"
desktop-file-validate "$extrait"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$extrait"/usr/share/metainfo/*.xml
lintian --fail-on error "$paquet"

echo "== Reproductible : le dernier commit empaqueté depuis deux clones, dans deux dossiers"
# Two folders of different depths, built one after the other, so at other
# times, and in time zones 14 hours apart (POSIX zones, which need no tzdata):
# the same bytes, build IDs and archive times included.
commit="$(git rev-parse HEAD)"
construits=()
zones=(UTC0 KIR-14)
for clone in "$travail/repro/un/rzq" "$travail/repro/deux/plus/loin/rzq"; do
  git clone -q --no-local "$PWD" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  TZ="${zones[${#construits[@]}]}" bash "$clone/scripts/package.sh" >"$clone.log" 2>&1 ||
    { cat "$clone.log" >&2; echec "la construction du paquet dans $clone"; }
  construit=("$clone"/build/package/rzq_*_amd64.deb)
  [ -f "${construit[0]}" ] || echec "aucun paquet construit dans $clone"
  construits+=("${construit[0]}")
  sha256sum "${construit[0]}"
done
cmp "${construits[@]}" ||
  echec "le commit $commit donne deux paquets différents selon le dossier et l'heure :
$(cmp -l "${construits[@]}" | head -n 20 || true)"
rm -rf "$travail/repro"

echo "== Les fenêtres lancées par leur entrée de menu (dex, Xvfb)"
# The entry's Icon must resolve in the hicolor theme, and the window's class
# must be the entry's StartupWMClass, by which the desktop gives the window
# the entry's icon.
lancer_entree() {
  local entree="$extrait/usr/share/applications/$1.desktop" icone classe fenetre= proprietes= arbre=
  icone="$(sed -n 's/^Icon=//p' "$entree")"
  classe="$(sed -n 's/^StartupWMClass=//p' "$entree")"
  [ -f "$extrait/usr/share/icons/hicolor/scalable/apps/$icone.svg" ] ||
    echec "$1 : l'icône « $icone » n'est pas dans le thème hicolor"
  # dex --wait keeps the window its child, so that ending dex's children ends
  # the window whatever happens.
  XDG_DATA_DIRS="$extrait/usr/share:/usr/share" PATH="$extrait/usr/bin:$PATH" \
    QT_QPA_PLATFORM=xcb dex --wait "$entree" &
  local dex=$!
  lances+=("$dex")
  # Generous bounds: both cores may be busy with a build.
  for _ in $(seq 600); do
    arbre="$(xwininfo -root -tree 2>&1 || true)"
    fenetre="$(awk -v c="\"$classe\")" '$0 ~ c {print $1; exit}' <<<"$arbre")"
    [ -n "$fenetre" ] && break
    kill -0 "$dex" 2>/dev/null || echec "$1 : le programme s'est arrêté avant d'ouvrir sa fenêtre"
    sleep 0.1
  done
  [ -n "$fenetre" ] || echec "$1 : aucune fenêtre de classe $classe dans les 60 s ; fenêtres vues :
$arbre"
  xprop -id "$fenetre" WM_CLASS WM_NAME
  # The window's own icon, from the program's resources, as the window manager
  # reads it. xprop's output is read whole before it is looked at.
  for _ in $(seq 300); do
    proprietes="$(xprop -id "$fenetre" _NET_WM_ICON 2>&1 || true)"
    [[ "$proprietes" == *CARDINAL* ]] && break
    sleep 0.1
  done
  [[ "$proprietes" == *CARDINAL* ]] ||
    echec "$1 : la fenêtre n'a pas d'icône après 30 s ; xprop _NET_WM_ICON : ${proprietes:0:200}"
  pkill -TERM -P "$dex" || true
  wait "$dex" || true
}
# Xvfb picks a free display; another X server started at the same moment may
# take it first, so a server that cannot be reached is replaced.
for _ in 1 2 3 4 5; do
  rm -f "$travail/ecran"
  Xvfb -displayfd 3 -nolisten tcp 3>"$travail/ecran" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$travail/ecran" ] && break; sleep 0.1; done
  DISPLAY=":$(cat "$travail/ecran")" && export DISPLAY
  sleep 0.5
  kill -0 "$xvfb" 2>/dev/null && xwininfo -root >/dev/null 2>&1 && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -n "$xvfb" ] || echec "aucun serveur Xvfb joignable en 5 essais (dernier écran annoncé : « $DISPLAY »)"
XDG_RUNTIME_DIR="$travail/xdg" && export XDG_RUNTIME_DIR
mkdir -m 700 "$XDG_RUNTIME_DIR"
lancer_entree rzqtester
lancer_entree rzqfiletester
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" || true
xvfb=

echo "== Debian 12 neuf (debootstrap)"
# The first Debian mirror of apt's sources, read whole before it is cut.
sources="$(grep -rhoE 'https?://\S+/debian/?(\s|$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null || true)"
sources="${sources%%$'\n'*}"
miroir="${RZQ_MIROIR:-${sources//[[:space:]]/}}"
miroir="${miroir:-http://deb.debian.org/debian}"
debut=$SECONDS
if [ -n "${RZQ_RACINE:-}" ]; then
  # A root made before by the same debootstrap, copied to spare the download.
  cp -a "$RZQ_RACINE" "$racine"
  echo "racine copiée de $RZQ_RACINE en $((SECONDS - debut)) s"
else
  debootstrap --variant=minbase --include=man-db,bash-completion bookworm "$racine" "$miroir" \
    >"$travail/debootstrap.log" 2>&1 || { cat "$travail/debootstrap.log" >&2; echec "debootstrap depuis $miroir"; }
  echo "racine faite en $((SECONDS - debut)) s depuis $miroir"
fi
find "$racine" -xdev -path "$racine/proc" -prune -o -print | sort >"$travail/avant"
cp "$paquet" "$racine/tmp/"
cp /etc/resolv.conf "$racine/etc/resolv.conf" 2>/dev/null || true

# The checks inside the root, run by chroot in a mount namespace of their own
# so that /proc and /dev go away with it.
cat >"$racine/tmp/verifier.sh" <<'FIN'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=/tmp/xdg
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
apt-get update -qq
apt-get install -y -qq --no-install-recommends /tmp/rzq_*_amd64.deb >/dev/null
echo "-- rzq --version"; rzq --version
echo "-- rzq selftest"; rzq selftest --quiet | tail -n 3
echo "-- man -w rzq"; man -w rzq
echo "-- rzq sp<Tab>"
completion="$(bash -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader rzq
  COMP_WORDS=(rzq sp); COMP_CWORD=1; COMP_LINE="rzq sp"; COMP_POINT=6
  $(complete -p rzq | sed -E "s/.*-F ([^ ]+).*/\1/") rzq sp rzq
  echo "${COMPREPLY[*]}"')"
echo "$completion"; [ "$completion" = speed ]
for fenetre in RZQTester RZQFileTester; do
  echo "-- $fenetre (offscreen)"
  statut=0
  QT_QPA_PLATFORM=offscreen timeout 3 "$fenetre" 2>/tmp/erreurs || statut=$?
  cat /tmp/erreurs
  [ "$statut" -eq 124 ] && [ ! -s /tmp/erreurs ]  # still open after 3 s, not a word on stderr
done
echo "-- apt-get purge rzq"
apt-get purge -y -qq --autoremove rzq >/dev/null
! dpkg -s rzq >/dev/null 2>&1
FIN
debut=$SECONDS
unshare --mount --propagation private bash -c '
  set -euo pipefail
  mount -t proc proc "$1/proc"
  mount --rbind /dev "$1/dev"
  chroot "$1" bash /tmp/verifier.sh' _ "$racine" || echec "les vérifications dans la racine neuve"
echo "installation, vérifications et purge en $((SECONDS - debut)) s"

# Nothing of the package is left: the root holds the files it held before,
# but for apt's lists, caches and records, logs and the test's own files.
rm -rf "$racine/tmp/"* "$racine/tmp/".[!.]* 2>/dev/null || true
find "$racine" -xdev -path "$racine/proc" -prune -o -print | sort >"$travail/apres"
restes="$(comm -13 "$travail/avant" "$travail/apres" |
  grep -vE "^$racine/(var/lib/apt/(lists|extended_states)|var/cache/(apt|man|debconf|ldconfig)|var/log|var/lib/dpkg|etc/resolv.conf|etc/ld.so.cache|usr/share/fonts|etc/fonts|var/cache/fontconfig)" || true)"
rzq_restes="$(find "$racine" -xdev -iname '*rzq*' -not -path "$racine/proc/*" || true)"
[ -z "$rzq_restes" ] || echec "restes du paquet : $rzq_restes"
[ -z "$restes" ] || echec "fichiers laissés après la purge :
$restes"
echo "rien ne reste du paquet"
