#pragma once

#include <QString>
#include <optional>

// Results go to stdout and messages to stderr, one whole line at a time and flushed at once, so
// that a script or a test reading either stream sees each line as soon as it is decided.
// Text is written as the bytes it came from: a file name that is not UTF-8 comes out as given.
namespace Console {

void out(const QString& line);
void err(const QString& line);
// Text that already ends in its own line break.
void outText(const QString& text);
void errText(const QString& text);

// Why a write to standard output failed (a reader gone, a full disk), once one has; the program
// carries on with its work and says so at the end.
std::optional<QString> outputFailure();

// Every error and warning of the program itself names the program and, once it is known, the
// command: "lumetra-cli get: ...", or "lumetra-cli: ..." before a command is known. A fault of an
// image or a display's own message ("Data2 Error ...", "Upload Time out") is the command's result
// and goes to stderr as it stands, message first.
void setCommand(const QString& name);
QString errorPrefix();
void error(const QString& message);

} // namespace Console
