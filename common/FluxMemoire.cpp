/*
 * Implements two stream buffers that set up no get or put area, so characters and blocks go
 * through the virtual functions below. The growable one maps a 64-bit position to a chunk and an
 * offset, and moves separate read and write positions up to a common end. The bounded one passes
 * bytes through a ring under one mutex: a reader takes what is there and signals room, a writer
 * fills what is free and signals data. Its waits share one helper, which also polls a callback and
 * raises once the exchange is abandoned.
 */
#include "FluxMemoire.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "RZQMemoireSecrete.h"

namespace rzq {

namespace {

// A chunk is a secret region: a stream of gigabytes is locked only as far as
// it leaves room for the key material (TVerrouillage::SiPlace).
char* NouveauMorceau() {
  return static_cast<char*>(AllouerSecret(TTamponMemoire::kTailleMorceau, TVerrouillage::SiPlace));
}

}  // namespace

void TTamponMemoire::TLiberer::operator()(char* p) const {
  LibererSecret(p);  // wiped
}

TTamponMemoire::int_type TTamponMemoire::underflow() {
  // to_int_type goes through unsigned char, so a stored byte 0xFF comes back as 255 and cannot be
  // taken for eof.
  return Lecture < Fin ? traits_type::to_int_type(Octet(Lecture)) : traits_type::eof();
}

TTamponMemoire::int_type TTamponMemoire::uflow() {
  return Lecture < Fin ? traits_type::to_int_type(Octet(Lecture++)) : traits_type::eof();
}

TTamponMemoire::int_type TTamponMemoire::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char octet = traits_type::to_char_type(c);
  xsputn(&octet, 1);
  return c;
}

std::streamsize TTamponMemoire::xsgetn(char* s, std::streamsize n) {
  // A negative n counts as 0, and the inner min keeps the unsigned subtraction from wrapping.
  std::uint64_t reste = std::min<std::uint64_t>(
      static_cast<std::uint64_t>(std::max<std::streamsize>(n, 0)), Fin - std::min(Lecture, Fin));
  const std::streamsize lus = static_cast<std::streamsize>(reste);
  while (reste > 0) {
    // Each pass stops at a chunk boundary: 5 bytes from position 2097150 are copied as 2, then 3
    // from the next chunk.
    const std::size_t decalage = Lecture % kTailleMorceau;
    const std::size_t morceau =
        static_cast<std::size_t>(std::min<std::uint64_t>(reste, kTailleMorceau - decalage));
    std::memcpy(s, &Octet(Lecture), morceau);
    s += morceau;
    Lecture += morceau;
    reste -= morceau;
  }
  return lus;
}

std::streamsize TTamponMemoire::xsputn(const char* s, std::streamsize n) {
  if (n <= 0) return 0;
  std::uint64_t reste = static_cast<std::uint64_t>(n);
  const std::uint64_t finEcriture = Ecriture + reste;
  // The chunks are obtained before a byte is copied, so an allocation that raises leaves the
  // positions and Fin as they were.
  while (Morceaux.size() * kTailleMorceau < finEcriture) {
    std::unique_ptr<char[], TLiberer> morceau(NouveauMorceau());
    Morceaux.push_back(std::move(morceau));
  }
  while (reste > 0) {
    const std::size_t decalage = Ecriture % kTailleMorceau;
    const std::size_t morceau =
        static_cast<std::size_t>(std::min<std::uint64_t>(reste, kTailleMorceau - decalage));
    std::memcpy(&Octet(Ecriture), s, morceau);
    s += morceau;
    Ecriture += morceau;
    reste -= morceau;
  }
  // A write after seeking back overwrites in place and moves Fin only when it ends beyond it.
  Fin = std::max(Fin, Ecriture);
  return n;
}

TTamponMemoire::pos_type TTamponMemoire::seekoff(off_type off, std::ios_base::seekdir dir,
                                                 std::ios_base::openmode mode) {
  const bool lecture = (mode & std::ios_base::in) != 0;
  const bool ecriture = (mode & std::ios_base::out) != 0;
  std::uint64_t base = 0;
  if (dir == std::ios_base::cur) {
    if (lecture == ecriture) return pos_type(off_type(-1));  // which position is meant?
    base = lecture ? Lecture : Ecriture;
  } else if (dir == std::ios_base::end) {
    base = Fin;
  }
  const off_type cible = static_cast<off_type>(base) + off;
  // Positions 0 to Fin are accepted, so no gap can form: with Fin at 10, end - 4 gives 6, while
  // end + 1 is refused and neither position moves.
  if (cible < 0 || static_cast<std::uint64_t>(cible) > Fin) return pos_type(off_type(-1));
  if (lecture) Lecture = static_cast<std::uint64_t>(cible);
  if (ecriture) Ecriture = static_cast<std::uint64_t>(cible);
  return pos_type(cible);
}

TTamponMemoire::pos_type TTamponMemoire::seekpos(pos_type pos, std::ios_base::openmode mode) {
  return seekoff(off_type(pos), std::ios_base::beg, mode);
}

std::streamsize TTamponMemoire::showmanyc() {
  return Lecture < Fin ? static_cast<std::streamsize>(Fin - Lecture) : -1;
}

}  // namespace rzq

namespace rzq {

// TTamponBorne ---------------------------------------------------------------------

TTamponBorne::TTamponBorne(std::size_t capacite, std::function<void()> enAttente)
    : Anneau(capacite), EnAttente(std::move(enAttente)) {}

void TTamponBorne::Fermer() {
  {
    const std::lock_guard<std::mutex> garde(Verrou);
    Ferme = true;
  }
  PeutLire.notify_all();
}

void TTamponBorne::Abandonner() noexcept {
  {
    const std::lock_guard<std::mutex> garde(Verrou);
    Abandonne = true;
  }
  PeutLire.notify_all();
  PeutEcrire.notify_all();
}

template <typename TPret>
void TTamponBorne::Attendre(std::unique_lock<std::mutex>& verrou, std::condition_variable& signal,
                            TPret pret) {
  // The state is tested again after the callback, since the other side may have changed it while
  // the lock was free. Abandonne wins over pret(): bytes still in the ring are then not delivered.
  while (!Abandonne && !pret()) {
    if (signal.wait_for(verrou, std::chrono::milliseconds(10), [&] { return Abandonne || pret(); }))
      break;
    if (EnAttente) {
      verrou.unlock();
      EnAttente();  // may raise: the lock is not held then
      verrou.lock();
    }
  }
  if (Abandonne) throw EFluxAbandonne();
}

std::streamsize TTamponBorne::xsgetn(char* s, std::streamsize n) {
  if (n <= 0) return 0;
  std::unique_lock<std::mutex> verrou(Verrou);
  Attendre(verrou, PeutLire, [this] { return Remplis > 0 || Ferme; });
  // A count below n means only that the ring held fewer bytes; 0 for a positive n means closed and
  // drained.
  const std::size_t total = std::min(static_cast<std::size_t>(n), Remplis);
  // The bytes to read may wrap around the end of the ring.
  const std::size_t premier = std::min(total, Anneau.size() - Debut);
  // In a ring of 8 with Debut 6 and 5 bytes to read, 2 come from the end and 3 from the front, and
  // Debut becomes 3.
  std::memcpy(s, Anneau.data() + Debut, premier);
  std::memcpy(s + premier, Anneau.data(), total - premier);
  Debut = (Debut + total) % Anneau.size();
  Remplis -= total;
  verrou.unlock();
  PeutEcrire.notify_one();
  return static_cast<std::streamsize>(total);
}

TTamponBorne::int_type TTamponBorne::underflow() {
  std::unique_lock<std::mutex> verrou(Verrou);
  Attendre(verrou, PeutLire, [this] { return Remplis > 0 || Ferme; });
  return Remplis > 0 ? traits_type::to_int_type(Anneau[Debut]) : traits_type::eof();
}

TTamponBorne::int_type TTamponBorne::uflow() {
  char octet;
  return xsgetn(&octet, 1) == 1 ? traits_type::to_int_type(octet) : traits_type::eof();
}

std::streamsize TTamponBorne::xsputn(const char* s, std::streamsize n) {
  std::size_t reste = static_cast<std::size_t>(std::max<std::streamsize>(n, 0));
  // A write larger than the ring goes through in pieces; the lock is released after each so that
  // the reader can make room.
  while (reste > 0) {
    std::unique_lock<std::mutex> verrou(Verrou);
    Attendre(verrou, PeutEcrire, [this] { return Remplis < Anneau.size(); });
    const std::size_t total = std::min(reste, Anneau.size() - Remplis);
    const std::size_t fin = (Debut + Remplis) % Anneau.size();
    const std::size_t premier = std::min(total, Anneau.size() - fin);
    std::memcpy(Anneau.data() + fin, s, premier);
    std::memcpy(Anneau.data(), s + premier, total - premier);
    Remplis += total;
    verrou.unlock();
    PeutLire.notify_one();
    s += total;
    reste -= total;
  }
  return n;
}

}  // namespace rzq
