#pragma once

#include <QString>

#include <optional>

class QPdfWriter;
class QTextDocument;

// The commissioning record as a file: a PDF of one A4 page in portrait, or its HTML.

// Sets `writer` to the record's page and lays `html` out on it in the window's Song font (the
// CJK font that "宋体" maps to).
void layOutRecord(QTextDocument& document, const QString& html, QPdfWriter& writer);

// Writes the record whole or not at all: as HTML when `path` ends in ".html" or ".htm", as a PDF
// otherwise. Returns the message of a failure.
std::optional<QString> saveRecord(const QString& path, const QString& html);
