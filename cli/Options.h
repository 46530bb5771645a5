// What the sub-commands of rzq share: the --help and --seed options, the
// parsing of plain decimal values and the report of bad usage.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace rzq::cli {

// Bad usage: the message on standard error with a pointer to the help; returns
// the exit status 2.
int Usage(const char* commande, const QString& message);

// An integer in [minimum, maximum] written in plain decimal, or nothing.
std::optional<qulonglong> Entier(const QString& texte, qulonglong minimum, qulonglong maximum);

// The options every sub-command has.
struct TOptionsCommunes {
  QCommandLineOption Aide{{"h", "help"}, "Affiche cette aide."};
  QCommandLineOption Graine;  // --seed S
  explicit TOptionsCommunes(const char* rejouer);
};

// Parses the arguments (program, sub-command, options) once the parser has its
// options. Returns an exit status when the command is done (help shown, headed
// « Utilisation : » and synopsis, "rzq stats [options]": 0; bad usage,
// including an option given twice: 2), nothing when it should run.
std::optional<int> Analyser(QCommandLineParser& analyseur, const TOptionsCommunes& communes,
                            const QStringList& arguments, const char* commande,
                            const char* synopsis);

// A command that takes no positional argument: returns 2 after reporting the
// first one given, nothing when there is none.
std::optional<int> RefuserArguments(const QCommandLineParser& analyseur, const char* commande);

// --method each|all|1..5 (MethodesDemandees) into methodes: returns 2 after
// reporting another value, nothing otherwise.
std::optional<int> LireMethodes(const QCommandLineParser& analyseur,
                                const QCommandLineOption& option, const char* commande,
                                std::vector<int>& methodes);

// Seeds the process-wide generator with --seed S when given
// (TIARand::Ensemencer), and keeps S in *graine when asked. Returns 2 after
// reporting a bad value, nothing otherwise.
std::optional<int> AppliquerGraine(const QCommandLineParser& analyseur,
                                   const TOptionsCommunes& communes, const char* commande,
                                   std::optional<uint32_t>* graine = nullptr);

}  // namespace rzq::cli
