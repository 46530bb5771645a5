#include "Application.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace rzq::cli {

namespace {

// `rzq stats` or `rzq evaluate` with --plot among its options.
bool DessineUneImage(const QStringList& arguments) {
  if (arguments.value(1) != QLatin1String("stats") &&
      arguments.value(1) != QLatin1String("evaluate")) {
    return false;
  }
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("--plot") || argument.startsWith(QLatin1String("--plot="))) {
      return true;
    }
  }
  return false;
}

QtMessageHandler gAvant = nullptr;

// Qt's warning that XDG_RUNTIME_DIR is unset, about a folder rzq never uses,
// is dropped; every other message goes where it went.
void Filtrer(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (gAvant != nullptr) gAvant(type, contexte, message);
}

}  // namespace

std::unique_ptr<QCoreApplication> CreerApplication(const QStringList& arguments, int& argc,
                                                   char** argv) {
  if (!DessineUneImage(arguments)) return std::make_unique<QCoreApplication>(argc, argv);
  // The picture is only ever drawn into a file: no window, whatever display
  // the session has.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  gAvant = qInstallMessageHandler(Filtrer);
  // Without XDG_RUNTIME_DIR, the toolkit's start makes TMPDIR/runtime-USER
  // and leaves it behind: it is given a private folder of rzq's own instead,
  // removed as soon as the start is over (nothing after it looks there), so
  // that no exit path leaves it.
  if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    QTemporaryDir execution(QDir::tempPath() + QStringLiteral("/rzq-execution-XXXXXX"));
    if (execution.isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execution.path()));
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    qunsetenv("XDG_RUNTIME_DIR");
    return application;
  }
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace rzq::cli
