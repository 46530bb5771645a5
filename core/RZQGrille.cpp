#include "RZQGrille.h"

#include <cstring>
#include <string>

#include "noyau/RZQNoyau.h"

namespace rzq {

namespace {

constexpr const char* kValeurAbsente = "La valeur cherchée n'est pas dans la grille";

void AjouterHexa(std::string& texte, uint8_t v) {
  static constexpr char kChiffres[] = "0123456789ABCDEF";
  texte += kChiffres[v >> 4];
  texte += kChiffres[v & 15];
  texte += ' ';
}

// Trailing blanks only can occur: the lists are built as "XX XX ... ".
std::string SansBlancFinal(std::string texte) {
  while (!texte.empty() && static_cast<unsigned char>(texte.back()) <= ' ') texte.pop_back();
  return texte;
}

}  // namespace

TRZQGrille::TRZQGrille() : Cases(), Echange(), Permutations() {}

// The tables and the cells wipe themselves.
TRZQGrille::~TRZQGrille() = default;

TRZQGrille::TCases::TCases() {
  for (int i = 0; i < 256; ++i) Grille[i] = Index[i] = static_cast<uint8_t>(i);
  MelangerParEchanges([this](uint8_t a, uint8_t b) { Echanger(a, b); });
}

TRZQGrille::TCases::~TCases() {
  Effacer(Grille, sizeof Grille);
  Effacer(Index, sizeof Index);
}

uint8_t TRZQGrille::PositionParBalayage(uint8_t valeur) const {
  const void* trouve = std::memchr(Cases.Grille, valeur, sizeof Cases.Grille);
  if (trouve == nullptr) throw ERZQException(kValeurAbsente);
  return static_cast<uint8_t>(static_cast<const uint8_t*>(trouve) - Cases.Grille);
}

void TRZQGrille::Copier(const TRZQGrille& source) {
  std::memcpy(Cases.Grille, source.Cases.Grille, sizeof Cases.Grille);
  std::memcpy(Cases.Index, source.Cases.Index, sizeof Cases.Index);
  Echange.Copier(source.Echange);
  // The walks' derived forms stay valid when the walk table does not change.
  if (!Permutations.Comparer(source.Permutations)) OublierParcours();
  Permutations.Copier(source.Permutations);
}

void TRZQGrille::UtiliserForme(const TFormeNoyau& forme) {
  ExigerDisponible(forme);
  FormeDonnee = &forme;
}

const TFormeNoyau& TRZQGrille::Forme() const {
  return FormeDonnee != nullptr ? *FormeDonnee : FormeNoyauEnUsage();
}

bool TRZQGrille::NoyauPossible() const {
  return Forme().Controle(Cases.Grille, Cases.Index);
}

TEtatNoyau TRZQGrille::EtatNoyau(TLectureParcours parcours) {
  const bool composes = parcours == TLectureParcours::Composes;
  if (composes && ParcoursComposes.empty()) ComposerParcours(Permutations, ParcoursComposes);
  if (!composes && ParcoursCouples.empty()) ApparierParcours(Permutations, ParcoursCouples);
  return {Cases.Grille,
          Cases.Index,
          Echange.Donnees(),
          &Permutations.Lire(0),
          composes ? ParcoursComposes.data() : nullptr,
          composes ? nullptr : ParcoursCouples.data(),
          ModeSecurise};
}

bool TRZQGrille::EnPhase(const TRZQGrille& autre) const {
  return std::memcmp(Cases.Grille, autre.Cases.Grille, sizeof Cases.Grille) == 0 &&
         Echange.Comparer(autre.Echange) && Permutations.Comparer(autre.Permutations);
}

void TRZQGrille::Verifier() const {
  // The exact check of cells and index together, as the grid's form compiles
  // it; only a grid that fails it is counted again, to tell which of the two
  // was damaged.
  if (Forme().Controle(Cases.Grille, Cases.Index)) [[likely]]
    return;
  SignalerGrilleInvalide();
}

void TRZQGrille::SignalerGrilleInvalide() const {
  bool vu[256] = {};
  std::string doublons, manquent;
  for (const uint8_t v : Cases.Grille) {
    if (vu[v]) AjouterHexa(doublons, v);
    vu[v] = true;
  }
  for (int v = 0; v < 256; ++v) {
    if (!vu[v]) AjouterHexa(manquent, static_cast<uint8_t>(v));
  }
  // Every value once: the cells are sound and the index is what was damaged.
  if (doublons.empty()) throw ERZQException(kMessageIndexFaux);
  throw ERZQException("La grille n'est plus valide\r\n\r\nManquent = " + SansBlancFinal(manquent) +
                      "\r\nDoublons = " + SansBlancFinal(doublons));
}

}  // namespace rzq
