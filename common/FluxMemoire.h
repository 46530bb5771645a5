// TFluxMemoire: a growable in-memory byte stream for the programs' runs.
// TFluxBorne: a bounded in-memory byte stream from one thread to another.
//
// A std::iostream over a list of fixed-size chunks: writing appends chunks and
// never copies what was written before, so a stream of several gigabytes grows
// in place. Reading and writing have their own positions (seekg/tellg and
// seekp/tellp), as for any iostream; a fresh stream is empty with both at 0.
// The contents may be key-derived (cipher streams): each chunk is a secret
// region (RZQMemoireSecrete.h), wiped when the stream is destroyed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <vector>

#include "RZQSortieDirecte.h"
#include "RZQTamponSecret.h"

namespace rzq {

class TTamponMemoire : public std::streambuf {
 public:
  // 2 MiB chunks: a stream of gigabytes grows by a few hundred regions.
  static constexpr std::size_t kTailleMorceau = std::size_t{2} << 20;

  TTamponMemoire() = default;
  TTamponMemoire(const TTamponMemoire&) = delete;
  TTamponMemoire& operator=(const TTamponMemoire&) = delete;

  // Bytes written so far (the end of the stream).
  std::uint64_t Taille() const { return Fin; }

 protected:
  // Unbuffered: every access goes through these, which copy in bulk.
  int_type underflow() override;
  int_type uflow() override;
  int_type overflow(int_type c) override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override;
  std::streamsize showmanyc() override;

 private:
  char& Octet(std::uint64_t position) {
    return Morceaux[position / kTailleMorceau][position % kTailleMorceau];
  }

  struct TLiberer {
    void operator()(char* p) const;
  };
  std::vector<std::unique_ptr<char[], TLiberer>> Morceaux;
  std::uint64_t Lecture = 0;   // get position
  std::uint64_t Ecriture = 0;  // put position
  std::uint64_t Fin = 0;       // bytes written so far
};

namespace detail {
// Holds the buffer so that it is built before the iostream that uses it.
struct TPorteurTampon {
  TTamponMemoire Tampon;
};
}  // namespace detail

class TFluxMemoire : private detail::TPorteurTampon, public std::iostream {
 public:
  TFluxMemoire() : std::iostream(&Tampon) {}
  std::uint64_t Taille() const { return Tampon.Taille(); }
};

// TFluxBorne ---------------------------------------------------------------------
//
// One thread writes, another reads, through a ring of fixed capacity: a write
// waits while the ring is full, a read waits while it is empty, so the memory
// stays the same whatever passes through. The writer calls Fermer once it has
// written everything; the reader then reads the rest and sees the end (a read
// of 0 bytes). Either side, or a third thread, calls Abandonner when it fails:
// every wait, then or later, on either side, ends in EFluxAbandonne, so that
// neither side waits for the other in vain.
//
// While a side waits it calls EnAttente (when given) about every 10 ms,
// without the lock: a stop raised there (EInterruption) ends the wait, and
// the stream stays usable for Abandonner. The ring holds cipher bytes: it is a
// secret region, wiped when the stream is destroyed. Unbuffered: reads and writes of any
// size go to the ring directly.

// The other side abandoned the exchange; it reports its own failure.
class EFluxAbandonne : public std::exception {
 public:
  const char* what() const noexcept override { return "Flux abandonné par l'autre côté"; }
};

class TTamponBorne : public TSortieDirecte {
 public:
  TTamponBorne(std::size_t capacite, std::function<void()> enAttente);
  TTamponBorne(const TTamponBorne&) = delete;
  TTamponBorne& operator=(const TTamponBorne&) = delete;

  // Writer: nothing more will be written.
  void Fermer();
  // Any thread: ends the exchange for both sides.
  void Abandonner() noexcept;

 protected:
  int_type underflow() override;
  int_type uflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  // Waits, the lock held on return, until pret() or an abandon (raised).
  template <typename TPret>
  void Attendre(std::unique_lock<std::mutex>& verrou, std::condition_variable& signal, TPret pret);

  TTamponFlux Anneau;
  std::size_t Debut = 0;    // of the bytes not yet read
  std::size_t Remplis = 0;  // bytes written and not yet read
  bool Ferme = false;
  bool Abandonne = false;
  std::mutex Verrou;
  std::condition_variable PeutLire;
  std::condition_variable PeutEcrire;
  std::function<void()> EnAttente;
};

namespace detail {
struct TPorteurTamponBorne {
  TPorteurTamponBorne(std::size_t capacite, std::function<void()> enAttente)
      : Tampon(capacite, std::move(enAttente)) {}
  TTamponBorne Tampon;
};
}  // namespace detail

class TFluxBorne : private detail::TPorteurTamponBorne, public std::iostream {
 public:
  explicit TFluxBorne(std::size_t capacite, std::function<void()> enAttente = {})
      : detail::TPorteurTamponBorne(capacite, std::move(enAttente)), std::iostream(&Tampon) {}
  void Fermer() { Tampon.Fermer(); }
  void Abandonner() noexcept { Tampon.Abandonner(); }
};

}  // namespace rzq
