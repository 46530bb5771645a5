/*
 * Maps an errno value to a French phrase through one switch, with the C library's own wording as
 * the fallback. The caller passes the value it saved, so a later call that changes errno cannot
 * alter the answer.
 */
#include "RaisonSysteme.h"

#include <cerrno>
#include <cstring>

namespace rzq {

std::string RaisonSysteme(int erreur) {
  switch (erreur) {
    case ENOENT:
      return "aucun fichier ou dossier de ce nom";
    case EACCES:
      return "permission refusée";
    case EPERM:
      return "opération non permise";
    case EISDIR:
      return "c'est un dossier";
    case ENOTDIR:
      return "un élément du chemin n'est pas un dossier";
    case ELOOP:
      return "trop de liens symboliques";
    case ENAMETOOLONG:
      return "nom de fichier trop long";
    case EIO:
      return "erreur d'entrée-sortie";
    case ENOSPC:
      return "plus de place sur le disque";
    case EDQUOT:
      return "quota de disque dépassé";
    case EROFS:
      return "système de fichiers en lecture seule";
    case EMFILE:
      return "trop de fichiers ouverts par le programme";
    case ENFILE:
      return "trop de fichiers ouverts sur le système";
    case ENOMEM:
      return "mémoire insuffisante";
    case EBADF:
      return "descripteur de fichier invalide";
    case EPIPE:
      return "tube fermé par le lecteur";
    case EFBIG:
      return "fichier trop grand";
    case ENXIO:
      return "périphérique ou adresse inexistant";
    case ENODEV:
      return "aucun périphérique de ce genre";
    case ETXTBSY:
      return "fichier texte occupé";
    case EBUSY:
      return "périphérique ou ressource occupé";
    // On Linux EWOULDBLOCK has the same value, so it is answered here; a case of its own would be
    // a duplicate label and not compile.
    case EAGAIN:
      return "ressource temporairement indisponible";
    case EINTR:
      return "appel système interrompu";
    case EINVAL:
      return "argument invalide";
    case ENOTSUP:
      return "opération non prise en charge";
    default:
      // The text follows the C library's locale, so it may not be French. It is copied into the
      // returned string, which a later strerror call cannot overwrite.
      return std::strerror(erreur);
  }
}

}  // namespace rzq
