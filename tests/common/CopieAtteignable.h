// A copy of a program that another user can run, for the tests that run one
// as the unprivileged user nobody: the build may lie in a private folder (a
// home folder, a folder from mktemp -d, both of mode 700) that nobody cannot
// reach. The copy sits alone in a fresh folder of mode 755 in /tmp (not
// TMPDIR, which may be private too, as pam_tmpdir makes it), removed with
// this object.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace rzq::test {

class TCopieAtteignable {
 public:
  explicit TCopieAtteignable(const QString& programme) {
    if (!Dossier.isValid()) return;
    const QString copie = QDir(Dossier.path()).filePath(QFileInfo(programme).fileName());
    if (QFile::setPermissions(Dossier.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther) &&
        QFile::copy(programme, copie)) {
      Copie = copie;
    }
  }

  // The copy's path; empty when it could not be made.
  const QString& Chemin() const { return Copie; }

 private:
  QTemporaryDir Dossier{
      QStringLiteral("/tmp/rzq-copie-XXXXXX")};  // removed with its copy however the test ends
  QString Copie;
};

}  // namespace rzq::test
