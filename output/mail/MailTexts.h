/*
 * Gathers the texts with which mail sending reports its progress and failures. They come in two
 * kinds: numbers, which are looked up with kv::LoadString and get their wording from the table in
 * SMTP.cpp, and literals, which are used directly. A new number needs a row in that table as well.
 */
#pragma once
// The numbered texts of sending mail, and the German messages of the SMTP client.

inline constexpr unsigned kStrMailSheetCaption = 154;
inline constexpr unsigned kStrMailToEmpty = 407;
inline constexpr unsigned kStrMailSent = 408;
inline constexpr unsigned kStrMailConnecting = 416;
inline constexpr unsigned kStrMailConnected = 417;
inline constexpr unsigned kStrMailDisconnecting = 418;
inline constexpr unsigned kStrMailDone = 419;
inline constexpr unsigned kStrMailSending = 420;
// Used when the host cannot be resolved or connected to, and also when the server setting cannot
// be split into host and port.
inline constexpr unsigned kStrMailServerUnreachable = 607;
// Covers a timeout as well as a connection that failed before the session was ready.
inline constexpr unsigned kStrMailServerMute = 609;
inline constexpr unsigned kStrMailEmptyDocument = 65518;

inline constexpr const char* kTextMailLoginMissing =
    "Für die Anmeldung am Mail-Server fehlen der Kontoname oder das Kennwort.";
inline constexpr const char* kTextMailNoTls =
    "Der Mail-Server bietet keine verschlüsselte Verbindung an. Das Kennwort wird nicht unverschlüsselt gesendet.";
inline constexpr const char* kTextMailTlsFailed =
    "Die verschlüsselte Verbindung zum Mail-Server konnte nicht hergestellt werden: sein Zertifikat ist nicht "
    "vertrauenswürdig.";
inline constexpr const char* kTextMailBadSender = "Die Absenderadresse in den Mail-Einstellungen ist ungültig.";
inline constexpr const char* kTextMailCancelled =
    "Das Senden wurde abgebrochen und die Verbindung zum Mail-Server getrennt. Die Nachricht wurde nicht gesendet.";
inline constexpr const char* kTextMailSendingNow = "Die E-Mail wird an den Mail-Server übergeben ...";
inline constexpr const char* kTextMailConnectionLost =
    "Die Verbindung zum Mail-Server wurde während des Sendens unterbrochen. Die Nachricht wurde nicht gesendet.";
// The server took the whole mail and refused it; %s is the server's reason.
inline constexpr const char* kTextMailRefused =
    "Der Mail-Server hat die E-Mail nicht angenommen. Seine Begründung: \"%s\". Die Nachricht wurde nicht gesendet.";
// Stands in for the text above when the server gave no readable reason; %d takes the reply code as
// an int.
inline constexpr const char* kTextMailRefusedCode =
    "Der Mail-Server hat die E-Mail nicht angenommen (Antwort %d). Die Nachricht wurde nicht gesendet.";
