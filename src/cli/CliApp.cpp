#include "cli/CliApp.h"

#include "cli/RunCommand.h"
#include "cli/TerminalUserInterface.h"

#include <CLI/CLI.hpp>

#include <clocale>
#include <string>

namespace veldrin {

int RunCli(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    CLI::App app{"veldrin-cli erstellt sitemap.xml und sitemap.html eines Veldrin-Projekts ohne Fenster."};
    app.require_subcommand(1);
    app.set_help_flag("-h,--help", "Diese Hilfe anzeigen");

    const std::string footer = "Exit-Code: 0 fertig, 1 Fehler oder Abbruch, 2 falscher Aufruf.\n"
                               "Strg+C bricht einen laufenden Durchlauf ab; es wird dann keine Sitemap geschrieben.";
    app.footer(footer);

    TRunOptions options;
    CLI::App* run = app.add_subcommand(
        "run", "Projekt ausführen: Dateien sammeln, filtern und die Sitemaps ins lokale Verzeichnis schreiben. "
               "Danach wird die Projektdatei mit der neuen URL-Anzahl gespeichert.");
    run->set_help_flag("-h,--help", "Diese Hilfe anzeigen");
    run->add_option("PROJECT", options.Project,
                    "Pfad einer Projektdatei (*.prj.xml) oder Name eines Projekts im Programmverzeichnis")
        ->required();
    run->add_flag("-y,--yes", options.AssumeYes,
                  "Rückfragen ohne Eingabe mit der Standardantwort beantworten (auch ohne Terminal)");
    run->footer("Fortschritt (nur am Terminal), Rückfragen und Hinweise erscheinen auf stderr, die Schlussmeldung "
                "mit der URL-Anzahl auf stdout.\n"
                "Das lokale Verzeichnis des Projekts muss vorhanden sein.\n" +
                footer);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return e.get_exit_code() == 0 ? 0 : (code == 0 ? 0 : 2);
    }
    InstallCancelHandler();
    TTerminalUserInterface ui(options.AssumeYes);
    return RunProjectCommand(options, ui);
}

} // namespace veldrin
