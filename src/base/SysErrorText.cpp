// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SysErrorText.h"

#include "base/PosixNames.h"

#include <cerrno>

namespace veldrin {
namespace {

// The values a file, memory or process operation of this program can meet; the C library's own texts
// are English in most locales and must not reach the German messages.
const char* KnownText(int value) {
    // Only one name of each pair that can share a value appears (EAGAIN, not EWOULDBLOCK;
    // EOPNOTSUPP, not ENOTSUP), because equal case labels would not compile.
    switch (value) {
    // Each text is a full sentence ending in a period, so it can stand after a caller's own
    // sentence.
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden.";
    case EACCES: return "Zugriff verweigert.";
    case EPERM: return "Vorgang nicht erlaubt.";
    case ENOSPC: return "Auf dem Datenträger ist kein Speicherplatz mehr frei.";
    case EDQUOT: return "Das Speicherkontingent (Quota) ist erschöpft.";
    case EFBIG: return "Die Datei ist zu groß.";
    case EROFS: return "Das Dateisystem ist schreibgeschützt.";
    case EEXIST: return "Die Datei ist bereits vorhanden.";
    case ENOTDIR: return "Ein Teil des Pfads ist kein Verzeichnis.";
    case EISDIR: return "Es handelt sich um ein Verzeichnis.";
    case ENOTEMPTY: return "Das Verzeichnis ist nicht leer.";
    case ENAMETOOLONG: return "Der Dateiname oder Pfad ist zu lang.";
    case ELOOP: return "Zu viele Ebenen symbolischer Verknüpfungen.";
    case EMFILE: return "Zu viele offene Dateien.";
    case ENFILE: return "Zu viele offene Dateien im System.";
    case EIO: return "Ein-/Ausgabefehler.";
    case EBUSY: return "Gerät oder Ressource ist belegt.";
    case ETXTBSY: return "Die Programmdatei wird gerade benutzt.";
    case EXDEV: return "Verschieben zwischen verschiedenen Dateisystemen ist nicht möglich.";
    case ENOMEM: return "Nicht genügend Arbeitsspeicher.";
    case EINVAL: return "Ungültiges Argument.";
    case EBADF: return "Ungültiger Dateideskriptor.";
    case EINTR: return "Der Systemaufruf wurde unterbrochen.";
    case EAGAIN: return "Die Ressource ist vorübergehend nicht verfügbar.";
    case ENXIO: return "Gerät oder Adresse nicht vorhanden.";
    case ENODEV: return "Gerät nicht vorhanden.";
    case EPIPE: return "Die Gegenseite hat die Verbindung geschlossen.";
    case ESTALE: return "Die Datei ist auf dem Netzlaufwerk nicht mehr gültig.";
    case ENOSYS: return "Funktion nicht verfügbar.";
    case EOPNOTSUPP: return "Vorgang nicht unterstützt.";
    case ETIMEDOUT: return "Zeitüberschreitung.";
    case EOVERFLOW: return "Der Wert ist für den Datentyp zu groß.";
    case EMLINK: return "Zu viele Verknüpfungen.";
    case ENOLCK: return "Keine Dateisperren verfügbar.";
    case ECONNREFUSED: return "Verbindung abgelehnt.";
    case ECONNRESET: return "Die Verbindung wurde von der Gegenseite zurückgesetzt.";
    case EHOSTUNREACH: return "Der Rechner ist nicht erreichbar.";
    case ENETUNREACH: return "Das Netzwerk ist nicht erreichbar.";
    // nullptr sends SysErrorText to the numbered fallback sentence; any caller of KnownText must
    // check for it.
    default: return nullptr;
    }
}

} // namespace

// Listed values get their fixed German sentence, so ENOENT gives "Datei oder Verzeichnis nicht
// gefunden.". Every other value, 0 and negative numbers included, goes to OtherSysErrorText.
std::string SysErrorText(int errnoValue) {
    if (const char* text = KnownText(errnoValue)) return text;
    return OtherSysErrorText(errnoValue);
}

} // namespace veldrin
