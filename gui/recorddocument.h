#pragma once

#include "profiles/commissioningrecord.h"

#include <QString>

#include <optional>

class QPdfWriter;
class QTextDocument;

// The commissioning record as a file: a PDF of A4 pages in portrait, numbered at their foot, or
// its HTML; with its data beside it as JSON. Needs Qt Gui (a QGuiApplication) for the PDF, no
// widgets.

// Sets `writer` to the record's page and lays `html` out on it in the window's Song font (the
// CJK font that "宋体" maps to), wrapping every text that does not fit its column, at a word
// boundary where there is one and anywhere otherwise.
void layOutRecord(QTextDocument& document, const QString& html, QPdfWriter& writer);

// Writes the record whole or not at all: as HTML when `path` ends in ".html" or ".htm", as a PDF
// otherwise. Returns the message of a failure.
std::optional<QString> saveRecord(const QString& path, const RecordText& text);

// The data file of the record at `path`: the same name with ".json" in place of its suffix
// ("qx40-addr1-20261231-101500.json" beside the ".pdf").
QString recordDataPath(const QString& path);

// The record made in `language` at `path`, and its data at recordDataPath(path); both whole or
// not at all. Returns the message of a failure.
std::optional<QString> saveRecordFiles(const QString& path, const CommissioningRecord& record,
                                       Language language);
