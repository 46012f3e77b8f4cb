#pragma once

#include "platform/language.h"

#include "acquisition/pollsample.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The recording's lines (RFC 4180): fields separated by commas, each line ended by CR LF, a field
// quoted when it holds a comma, a quote or a line break.

// The columns of a recording, as its header names them.
using CsvLayout = QStringList;

// Every layout a recording has had, this version's first: time,CH1,...,CH8,module,status. A
// file under any of them is appended to in its own layout, so a recording begun by an earlier
// version goes on in the columns its header names. A version that adds a column puts the new
// layout first and keeps the earlier ones below it.
const QList<CsvLayout>& knownCsvLayouts();
inline const CsvLayout& currentCsvLayout() {
    return knownCsvLayouts().constFirst();
}

// The layout in `known` whose header `line` is (its line end aside), or none.
std::optional<CsvLayout> csvLayoutOfHeader(const QByteArray& line,
                                           const QList<CsvLayout>& known = knownCsvLayouts());

// The header of `layout` and its line end.
QString csvHeaderLine(const CsvLayout& layout = currentCsvLayout());

// The words a recording's status gives its reasons in, e.g. "CH3 错误; 模块温度无应答". "%1" in
// a channel's wording stands for its number. A marker's row has the status `marker` followed by
// its text ("标记: 加热开始") and no temperatures; a pause's row, where the acquisition stopped
// while the recording went on, the status `pause` alone.
struct CsvStatusWording {
    QString channelFault;
    QString channelMissed;
    QString allChannelsMissed;
    QString moduleFault;
    QString moduleMissed;
    QString marker;
    QString pause;
    // Between two reasons.
    QString separator;
};

// The status's words in `language`: Chinese "CH3 错误; 模块温度无应答", "标记: 加热开始",
// English "CH3 fault; module temperature no reply", "marker: heating on".
CsvStatusWording csvStatusWording(Language language);
// The words of the language the program speaks now (its translation installed or not): what a
// recording started now writes for as long as it runs.
CsvStatusWording currentCsvStatusWording();

// Every wording a recording's status has been written in, Chinese first: a reader takes any of
// them, so a recording made in either language is read back whatever the window's.
const QList<CsvStatusWording>& csvStatusWordings();

// One poll's line in `layout`: the time (ISO 8601, milliseconds, offset from UTC), the
// temperatures in °C with "." whatever the region, empty for a fault or a register the poll did
// not get, and in `status` the reasons for the empty ones ("CH3 错误; 模块温度无应答"), empty
// when none is, in `words`. A column this version does not fill stays empty.
QString csvRowLine(const PollSample& sample, const CsvLayout& layout = currentCsvLayout(),
                   const CsvStatusWording& words = currentCsvStatusWording());

// A marker's line in `layout`: its time, no temperatures, and the status "标记: TEXT" in `words`.
// A reader tells it from a poll by that status, as a person reading the file does.
QString csvMarkerLine(const QDateTime& time, const QString& text,
                      const CsvLayout& layout = currentCsvLayout(),
                      const CsvStatusWording& words = currentCsvStatusWording());

// A pause's line in `layout`: the time the acquisition stopped, no temperatures, the status
// "暂停" in `words`. The polls on either side of it are not one line: the module was not read
// between them.
QString csvPauseLine(const QDateTime& time, const CsvLayout& layout = currentCsvLayout(),
                     const CsvStatusWording& words = currentCsvStatusWording());

// A field as RFC 4180 writes it.
QString csvField(const QString& text);
