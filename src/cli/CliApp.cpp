// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliApp.h"

#include "base/Constants.h"
#include "cli/CancelSignals.h"
#include "cli/Console.h"
#include "base/ProgramFolder.h"
#include "cli/RunCommand.h"
#include "cli/TerminalUserInterface.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace veldrin {
namespace {

// The parser's own words are English; the user gets a German sentence and the way to the help.
std::string GermanUsageError(const CLI::ParseError& e) {
    // The kind of error is told by its dynamic type: a RequiredError comes when no subcommand or
    // no required positional was given, and an ExtrasError when arguments are left over or
    // unknown.
    std::string reason;
    if (dynamic_cast<const CLI::RequiredError*>(&e))
        reason = "Es fehlt eine Angabe (ein Befehl oder das Projekt).";
    else if (dynamic_cast<const CLI::ExtrasError*>(&e))
        reason = "Unbekannte oder überzählige Angaben.";
    else
        reason = "Der Aufruf ist ungültig.";
    // The parser's English text follows in parentheses, so the detail naming the option is kept.
    // For example, folder without its URL gives the first sentence, then CLI11's message, then the
    // two help calls.
    return reason + " (" + e.what() + ")\nHilfe: veldrin-cli --help, veldrin-cli run --help";
}

// How many URL checks and page readers run at the same time; the output does not depend on either.
void AddParallelOptions(CLI::App& command, int& connections, int& threads) {
    // The range check runs at parse time, so 0 or a number above MaxUrlCheckConnections is a parse
    // error with exit code 2. Since 0 can never be given, UrlCheckConnectionsFor reads 0 as "left
    // out" and falls back to the settings file.
    command
        .add_option("--connections", connections,
                     fmt::format("Höchstzahl gleichzeitiger Verbindungen der URL-Prüfung (1 bis {}; Standard: "
                                 "UrlCheckConnections in veldrin.ini, sonst {})",
                                 MaxUrlCheckConnections, DefaultUrlCheckConnections))
        ->check(CLI::Range(1, MaxUrlCheckConnections))
        ->option_text("N");
    // 0 passes the check and stands for one thread per core. InspectionThreadsSetting reads the
    // settings only for a negative value, which the check keeps users from giving.
    command
        .add_option("--threads", threads,
                    "Threads, die die Seiten lesen (0 = einer je Prozessorkern; ohne Angabe: InspectionThreads in "
                    "veldrin.ini, sonst 0)")
        ->check(CLI::NonNegativeNumber)
        ->option_text("N");
}

// Whose rules of the site's robots.txt decide which URLs are left out.
void AddRobotsAgentOption(CLI::App& command, std::string& agent) {
    // There is no check here: RobotsAgentFor treats a value of only blanks and tabs as not given,
    // and any other value, "*" included, overrides RobotsAgent in veldrin.ini.
    command
        .add_option("--robots-agent", agent,
                    "Crawler, dessen Gruppe in robots.txt gilt (Standard: RobotsAgent in veldrin.ini, sonst *, "
                    "die Regeln für alle Crawler)")
        ->option_text("NAME");
}

// The help's own words in German; subcommands share the formatter and the option defaults.
void GermanHelp(CLI::App& app) {
    // GermanHelp runs before add_subcommand because CLI11 hands a subcommand its parent's
    // formatter and option defaults when it is created. Called later, run and folder would keep
    // the English labels.
    auto formatter = app.get_formatter();
    formatter->label("Usage", "Aufruf");
    formatter->label("OPTIONS", "OPTIONEN");
    formatter->label("Positionals", "Argumente");
    formatter->label("SUBCOMMAND", "BEFEHL");
    formatter->label("SUBCOMMANDS", "BEFEHLE");
    formatter->label("REQUIRED", "(nötig)");
    formatter->column_width(26);
    app.option_defaults()->group("Optionen");
}

// What a pipeline takes from a run: the list of the files left out, and a failure when pages point elsewhere.
void AddPipelineOptions(CLI::App& command, std::string& report, bool& strict) {
    // When left empty, no report is written. RunLoaded writes it only after the run returned
    // without an exception, so a failed run leaves any earlier report untouched.
    command.add_option("--report", report,
                       "Nach dem Durchlauf die nicht aufgenommenen Dateien als CSV in DATEI schreiben "
                       "(file,url,reason,detail; UTF-8)")
        ->option_text("DATEI");
    // The flag changes nothing that is written: StrictExitCode only turns an exit code of 0 into
    // kExitStrict, after the sitemaps are written.
    command.add_flag("--strict", strict,
                     "Exit-Code 3 nach dem Schreiben der Sitemaps, wenn eine geprüfte URL nicht mit 200 beantwortet "
                     "wurde oder eine Seite wegen kanonischer URL oder Weiterleitung fehlt");
}

// What the run remembers for the next one, and whom it tells what changed.
void AddChangeOptions(CLI::App& command, TChangeOptions& options, const std::string& usualState) {
    // When both are given, --no-state wins over --state: ApplyChangeOptions then sets an empty
    // state path.
    command.add_option("--state", options.State,
                       "Das Änderungsgedächtnis in DATEI führen (Standard: " + usualState + ")")
        ->option_text("DATEI");
    command.add_flag("--no-state", options.NoState,
                     "Ohne Änderungsgedächtnis: alle Dateien lesen, nichts merken, keine Änderungen melden");
    command.add_option("--changes", options.Changes,
                       "Nach dem Durchlauf die seit dem letzten Durchlauf neuen, geänderten und entfernten URL als CSV "
                       "in DATEI schreiben (url,change; UTF-8)")
        ->option_text("DATEI");
    // These flags can only switch a setting one way; when left out, the project's own value
    // stands. For run, TKeptChangeSettings puts the project's values back before its file is
    // saved, so none of them is stored.
    command.add_flag("--no-git-dates", options.NoGitDates,
                     "lastmod nicht aus dem Git-Verlauf nehmen, auch wenn das Verzeichnis in einem Git-Arbeitsverzeichnis liegt");
    command.add_flag("--indexnow", options.IndexNow,
                     "Die neuen, geänderten und entfernten URL nach dem Durchlauf per IndexNow melden");
    command.add_option("--indexnow-endpoint", options.IndexNowEndpoint,
                       "Adresse, an die IndexNow-Meldungen gehen (Standard: https://api.indexnow.org/indexnow)")
        ->option_text("URL");
    command.add_option("--indexnow-key", options.IndexNowKey,
                       "IndexNow-Schlüssel (Standard: der des Projekts, sonst einer, den das Änderungsgedächtnis "
                       "anlegt und behält)")
        ->option_text("SCHLÜSSEL");
    command.add_flag("--robots-txt", options.RobotsTxt,
                     "Die Zeile \"Sitemap: <URL der sitemap.xml>\" in robots.txt des lokalen Verzeichnisses "
                     "eintragen oder berichtigen");
}

// Each subcommand gets its own help flag so that its description is German too. -y and -q feed the
// TTerminalUserInterface built after parsing.
void AddCommonFlags(CLI::App& command, bool& assumeYes, bool& quiet) {
    command.set_help_flag("-h,--help", "Diese Hilfe anzeigen");
    command.add_flag("-y,--yes", assumeYes,
                     "Rückfragen ohne Eingabe mit Ja beantworten, wo es Ja gibt, sonst mit der Standardantwort "
                     "(auch ohne Terminal)");
    command.add_flag("-q,--quiet", quiet, "Keine Fortschrittsanzeige und keine Hinweise, nur Fehler ausgeben");
}


// Builds the whole parser, parses once and hands the parsed options to exactly one command. Its
// return value is the exit code before stdout is flushed.
int RunCommandLine(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    PrepareConsole();
    CLI::App app{"veldrin-cli erstellt sitemap.xml und sitemap.html eines Veldrin-Projekts ohne Fenster."};
    GermanHelp(app);
    // Exactly one of run and folder must follow; none at all is a RequiredError, which gives the
    // "Es fehlt eine Angabe" sentence and exit code 2.
    app.require_subcommand(1);
    app.set_help_flag("-h,--help", "Diese Hilfe anzeigen");
    // Like --help, --version ends parsing with a ParseError whose exit code is 0, which the catch
    // below hands to app.exit to print.
    app.set_version_flag("--version", std::string("veldrin-cli ") + ExeVersion(), "Versionsnummer anzeigen");

    const std::string footer = "Exit-Code: 0 fertig, 1 Fehler oder Abbruch, 2 falscher Aufruf, "
                               "3 fertig, aber --strict schlägt an, 75 ein anderer Durchlauf hält den Ordner.\n"
                               "Strg+C bricht einen laufenden Durchlauf ab; es wird dann keine Sitemap geschrieben.";
    app.footer(footer);

    TRunOptions options;
    CLI::App* run = app.add_subcommand(
        "run", "Projekt ausführen: Dateien sammeln, filtern und die Sitemaps ins lokale Verzeichnis schreiben. "
               "Danach wird die Projektdatei mit der neuen URL-Anzahl gespeichert.");
    run->group("Befehle");
    run->add_option("PROJEKT", options.Project,
                    "Pfad einer Projektdatei (*.prj.xml) oder Name eines Projekts im Datenordner")
        ->required()
        ->type_name("");
    AddCommonFlags(*run, options.AssumeYes, options.Quiet);
    AddParallelOptions(*run, options.Connections, options.Threads);
    AddRobotsAgentOption(*run, options.RobotsAgent);
    AddPipelineOptions(*run, options.Report, options.Strict);
    // The last argument is only the default text shown in --help; the actual path is chosen in
    // RunProjectCommand from the project file.
    AddChangeOptions(*run, options.Memory, "NAME.prj.sqlite neben der Projektdatei");
    run->footer("Fortschritt (nur am Terminal), Rückfragen und Hinweise erscheinen auf stderr, die Schlussmeldung "
                "mit der URL-Anzahl auf stdout.\n"
                "Das lokale Verzeichnis des Projekts muss vorhanden sein.\n" +
                footer);

    TFolderOptions folder;
    CLI::App* site = app.add_subcommand(
        "folder", "Ohne Projektdatei: ein lokales Verzeichnis mit den Masken eines neuen Projekts erfassen und "
                  "die Sitemaps hineinschreiben.");
    site->group("Befehle");
    site->add_option("ORDNER", folder.Folder, "Lokales Verzeichnis der Internetseite")->required()->type_name("");
    site->add_option("URL", folder.URL, "URL der Internetseite, z. B. https://www.example.org/")->required()->type_name("");
    site->add_option("--index", folder.IndexMask, "Name der Index-Datei als Maske (Standard: index.*)")
        ->type_name("MASKE");
    site->add_flag("--html", folder.CreateHTML, "Auch die Seitenliste in sitemap.html schreiben");
    site->add_flag("--check-url", folder.CheckURL, "Prüfen, ob die Dateien im Internet vorhanden sind");
    site->add_flag("--clean-urls", folder.CleanUrls,
                   "URLs ohne .html: aus a/b.html wird a/b (für Server, die Seiten ohne Endung ausliefern)");
    AddCommonFlags(*site, folder.AssumeYes, folder.Quiet);
    AddParallelOptions(*site, folder.Connections, folder.Threads);
    AddRobotsAgentOption(*site, folder.RobotsAgent);
    AddPipelineOptions(*site, folder.Report, folder.Strict);
    AddChangeOptions(*site, folder.Memory, "$XDG_STATE_HOME/veldrin/ je Verzeichnis");
    site->footer(footer);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::fprintf(stderr, "%s\n", GermanUsageError(e).c_str());
        return 2;
    }
    // With one subcommand required, folder not parsed means run was. Each command gets a user
    // interface built from its own -y and -q.
    if (site->parsed()) {
        TTerminalUserInterface ui(folder.AssumeYes, stdin, stdout, stderr, folder.Quiet);
        return RunFolderCommand(folder, ui);
    }
    TTerminalUserInterface ui(options.AssumeYes, stdin, stdout, stderr, options.Quiet);
    return RunProjectCommand(options, ui);
}

} // namespace

// The handlers go in before parsing, so a signal at any point of the run is caught as a cancel
// request. The stdout check comes last and overrides the command's exit code.
int RunCli(int argc, char** argv) {
    InstallCancelHandler();
    const int exitCode = RunCommandLine(argc, argv);
    // With SIGPIPE ignored, a reader that went away shows up here, after the project file was written.
    if (!FlushStandardOutput()) {
        std::fprintf(stderr, "Die Ausgabe nach stdout ist fehlgeschlagen: die Standardausgabe ist geschlossen "
                             "oder nicht beschreibbar.\n");
        // Even a command that returned 0 or 3 ends with 1 here, since its closing message on
        // stdout may not have arrived.
        return 1;
    }
    return exitCode;
}

} // namespace veldrin
