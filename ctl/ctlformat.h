#pragma once

#include "acquisition/pollsample.h"
#include "ctl/ctlarguments.h"
#include "profiles/applyplan.h"
#include "profiles/calibrationresult.h"
#include "profiles/moduleprofile.h"
#include "serial/seriallibrary.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What qx40ctl prints. Human text is Chinese, the window's words for parts and values ("错误"
// for a faulty sensor, "无应答" for a value no reply gave), in the user's decimal separator;
// JSON is one object per line free of any language, its keys always in the same order, numbers
// with a full stop and times in ISO 8601. Pure functions.
namespace Ctl {

// What one round of reads showed; a part not read, or not answered, is none.
struct ReadValues {
    // Its time, the temperatures and the module temperature, as a recording's row takes them.
    PollSample sample;
    ModuleReading configuration;
    // The values of the other read-only rows of the module map, by row, CH1 first.
    QMap<int, QVector<std::optional<int>>> others;
};

// Takes what an answer to the read of `part` shows.
void takeReadReply(ReadValues& values, ReadPart part, const QByteArray& reply);
// The read of a part and its pending reply code.
ModbusRequest readRequest(ReadPart part);
int readCode(ReadPart part);

// One object of the parts in `parts`, in their order, after "time" when `withTime` is set. A
// temperature part is followed by its "_fault" key ("temps_fault": eight booleans, "module_fault":
// one), true where the value is null for a sensor fault: JSON carries no word of the window's.
QString readJson(const QVector<ReadPart>& parts, const ReadValues& values, bool withTime);
// One line per part, "CH1~CH8 温度: 23.5  24.1  错误 …", after a "时间:" line when `withTime` is
// set.
QStringList readText(const QVector<ReadPart>& parts, const ReadValues& values, bool withTime,
                     const QString& decimalSeparator);

// The port numbers that can be opened with their devices.
struct PortEntry {
    int port;
    QString device;
};
QString portsJson(const QVector<PortEntry>& ports);
QStringList portsText(const QVector<PortEntry>& ports);

// The port found (none for a device named directly), its device and the rate.
QString searchJson(std::optional<int> port, const QString& device, int rate);
QString searchText(std::optional<int> port, const QString& device, int rate);

QString rawJson(const QByteArray& request, const QByteArray& reply);

// Where the module differs from a profile: JSON lists every field with its values and
// "comparison" ("same", "differs", "not_compared"); the text is the window's diff lines, or a
// line saying the module holds the profile, then the fields left out of the comparison.
QString diffJson(const QVector<FieldDiff>& diff);
QStringList diffText(const QVector<FieldDiff>& diff);

// The writes an apply would send.
QString planJson(const QVector<PlannedWrite>& plan);
QStringList planText(const QVector<PlannedWrite>& plan);

// Every field of an apply with its verdict.
QString applyJson(const QVector<FieldResult>& results, bool verified);
QStringList applyText(const QVector<FieldResult>& results, const QString& decimalSeparator);
// The verdict's key in JSON: "same", "written_verified", "unverified", "failed",
// "unconfirmed", "not_written".
QString outcomeKey(FieldOutcome outcome);
// True when every field holds the profile's value, or was left out on purpose.
bool applyVerified(const QVector<FieldResult>& results);

// A calibration run: its JSON (calibrationResultJson on one line), and one line per channel
// ("CH1 K  参考 0.0  原始 0.52 (误差 +0.52) 合格  偏移 0.0 → -0.5 已写入并校验  校准后 0.01 (误差
// +0.01) 合格") then the overall result, with how the run ended when it did not complete.
QString calibrationJson(const CalibrationResult& result);
QStringList calibrationText(const CalibrationResult& result, const QString& decimalSeparator);

// Why a port did not open (`why`, as the serial layer said), for stderr: no device behind the
// number, no permission (the window's dialout hint), a device that is not there, a path that is no
// serial line, or a device that another program holds. `name` is how the command line named it,
// "COM3" or the device path.
QString openFailureText(const QString& name, const QString& device, SerialLibrary::Result why);

} // namespace Ctl
