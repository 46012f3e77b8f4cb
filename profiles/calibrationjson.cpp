/*
 * Turns a finished calibration result into one JSON object: the run's circumstances, the module's
 * settings, the ending and an entry per channel. calibrationResultJson() puts it together from
 * small converters, one for each kind of value. They share the rule that something unknown or not
 * applicable is written as null under its usual key, so a reader can tell it from a zero or a
 * failure. Enumerations become fixed English keys that do not pass through translation.
 */
#include "profiles/calibrationjson.h"

#include "protocol/filetexts.h"
#include "protocol/sensortypes.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A register value in degrees, one decimal; null when not known.
QJsonValue degrees(std::optional<int> tenths) {
    // An empty optional must not become 0, which is a real temperature.
    if (!tenths)
        return QJsonValue::Null;
    // Goes through the text form used in files, so the number is the one that text shows: 235
    // tenths give 23.5.
    return fileTenthsText(*tenths).toDouble();
}

// A mean of registers in degrees, two decimals.
QJsonValue meanDegrees(double tenths) {
    // Rounds to hundredths of a degree: a mean of 234.56 tenths becomes 2345.6, rounds to 2346 and
    // is written as 23.46.
    return std::round(tenths * 10.0) / 100.0;
}

// Three answers are possible: true, false, and null where there is no verdict.
QJsonValue passedJson(std::optional<bool> passed) {
    if (!passed)
        return QJsonValue::Null;
    return *passed;
}

QJsonValue typeJson(std::optional<int> code) {
    // The code is an index into the type texts. One outside the list is written as null, and the
    // range test has to come before at(), which requires a valid index.
    if (!code || *code < 0 || *code >= SensorTypes::typeTexts().size())
        return QJsonValue::Null;
    return SensorTypes::typeTexts().at(*code);
}

QString stateKey(ChannelMeasurement::State state) {
    // The keys are spelled out here, so renaming an enumerator does not change the file's format.
    switch (state) {
    case ChannelMeasurement::NotMeasured:
        return QStringLiteral("not_measured");
    case ChannelMeasurement::Stable:
        return QStringLiteral("stable");
    case ChannelMeasurement::Unstable:
        return QStringLiteral("unstable");
    case ChannelMeasurement::Fault:
        return QStringLiteral("fault");
    }
    // Each state returns above. A new one needs its own key, since reaching this line is undefined
    // behaviour; the same holds for the other switches here that end this way.
    Q_UNREACHABLE();
}

QString adjustmentKey(ChannelCalibration::Adjustment adjustment) {
    using Adjustment = ChannelCalibration::Adjustment;
    switch (adjustment) {
    // Only written_and_verified lets the as-left measurement decide the channel's verdict, see
    // channelPassedJson().
    case Adjustment::NotTouched:
        return QStringLiteral("not_touched");
    case Adjustment::WrittenAndVerified:
        return QStringLiteral("written_and_verified");
    case Adjustment::OutOfRange:
        return QStringLiteral("out_of_range");
    case Adjustment::Restored:
        return QStringLiteral("restored");
    case Adjustment::NotVerified:
        return QStringLiteral("not_verified");
    }
    Q_UNREACHABLE();
}

QString endingKey(CalibrationResult::Ending ending) {
    switch (ending) {
    case CalibrationResult::Ending::Completed:
        return QStringLiteral("completed");
    case CalibrationResult::Ending::Cancelled:
        return QStringLiteral("cancelled");
    case CalibrationResult::Ending::PortClosed:
        return QStringLiteral("port_closed");
    case CalibrationResult::Ending::RequestFailed:
        return QStringLiteral("request_failed");
    }
    Q_UNREACHABLE();
}

QString failureKindKey(RequestOutcome::Kind kind) {
    switch (kind) {
    case RequestOutcome::NoReply:
        return QStringLiteral("no_reply");
    case RequestOutcome::Exception:
        return QStringLiteral("exception");
    case RequestOutcome::Unmatched:
        return QStringLiteral("unmatched");
    // Answered and LateAnswer have no key of their own and share the one for Cancelled.
    case RequestOutcome::Answered:
    case RequestOutcome::LateAnswer:
    case RequestOutcome::Cancelled:
        return QStringLiteral("cancelled");
    }
    Q_UNREACHABLE();
}

QJsonObject measurementJson(const ChannelMeasurement& measurement, std::optional<bool> passed) {
    // The mean and the error are written only for a stable measurement. In the other states both
    // are null, while the state key tells which case it was.
    const bool stable = measurement.state == ChannelMeasurement::Stable;
    return {
        {QStringLiteral("state"), stateKey(measurement.state)},
        {QStringLiteral("reading"),
         stable ? meanDegrees(measurement.meanTenths) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("error"),
         stable ? meanDegrees(measurement.errorTenths) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("passed"), passedJson(passed)},
    };
}

// The channel's verdict: as left where it was adjusted, as found otherwise; what
// CalibrationResult::passed() asks of each channel.
QJsonValue channelPassedJson(const ChannelCalibration& channel) {
    using Adjustment = ChannelCalibration::Adjustment;
    switch (channel.adjustment) {
    // Can be null, when the as-found measurement gives no verdict.
    case Adjustment::NotTouched:
        return passedJson(channel.passedAsFound());
    case Adjustment::WrittenAndVerified:
        return passedJson(channel.passedAsLeft());
    // These three fail the channel outright, whatever its measurements say. The as_found and
    // as_left objects still carry their own verdicts, so a channel may show a passed measurement
    // and yet be false here.
    case Adjustment::OutOfRange:
    case Adjustment::Restored:
    case Adjustment::NotVerified:
        return false;
    }
    Q_UNREACHABLE();
}

QJsonObject channelJson(const ChannelCalibration& channel) {
    // The change in error belongs to a restored offset only; for the other adjustments it is
    // written as null.
    const bool restored = channel.adjustment == ChannelCalibration::Adjustment::Restored;
    // QJsonObject keeps its keys sorted, so the order of this list does not set the order in the
    // file.
    return {
        {QStringLiteral("channel"), QStringLiteral("CH%1").arg(channel.channel)},
        {QStringLiteral("type"), typeJson(channel.typeCode)},
        {QStringLiteral("reference"), degrees(channel.referenceTenths)},
        {QStringLiteral("tolerance"), degrees(channel.toleranceTenths)},
        {QStringLiteral("as_found"), measurementJson(channel.asFound, channel.passedAsFound())},
        {QStringLiteral("offset_before"), degrees(channel.offsetBeforeTenths)},
        {QStringLiteral("offset_after"), degrees(channel.offsetAfterTenths)},
        {QStringLiteral("adjustment"), adjustmentKey(channel.adjustment)},
        {QStringLiteral("restored_error_change"),
         restored ? meanDegrees(channel.restoredErrorChangeTenths) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("as_left"), measurementJson(channel.asLeft, channel.passedAsLeft())},
        {QStringLiteral("passed"), channelPassedJson(channel)},
    };
}

QJsonValue moduleValue(const ModuleReading& reading, ProfileField field) {
    const std::optional<int> value = fieldValue(reading, field);
    if (!value)
        return QJsonValue::Null;
    // The row's codec decides the JSON form: a type code becomes its letter, tenths become
    // degrees.
    switch (ModuleMap::quantity(field.kind).codec) {
    case ModuleMap::Codec::TypeLetter:
        return typeJson(value);
    case ModuleMap::Codec::Temperature:
    case ModuleMap::Codec::Tenths:
        return degrees(value);
    // Written as the plain number the reading holds, with no conversion.
    case ModuleMap::Codec::WholeNumber:
    case ModuleMap::Codec::BaudIndex:
        return *value;
    }
    Q_UNREACHABLE();
}

// The settings the module held at the start, under the profile file's keys.
QJsonObject moduleJson(const ModuleReading& reading) {
    QJsonObject module;
    for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
        // Rows that cannot be written are no settings and are left out.
        if (!ModuleMap::isWritable(row))
            continue;
        const QString key = QString::fromLatin1(ModuleMap::quantity(row).key);
        if (!ModuleMap::isChannelQuantity(row)) {
            // A quantity without channels is a single value under its key, not an array of one.
            module.insert(key, moduleValue(reading, {row}));
            continue;
        }
        // An unknown channel still adds its null, so later values keep their places: if only the
        // third is unknown, the fourth stays fourth.
        QJsonArray values;
        for (ProfileField field : channelFields(row))
            values.append(moduleValue(reading, field));
        module.insert(key, values);
    }
    return module;
}

QJsonValue failureJson(const std::optional<RequestFailure>& failure) {
    // The key is present in a run without a failed request too, with null as its value.
    if (!failure)
        return QJsonValue::Null;
    // The exception code accompanies an exception reply only; for the other kinds it is null, not
    // 0.
    return QJsonObject{
        {QStringLiteral("subject"), failure->subject},
        {QStringLiteral("kind"), failureKindKey(failure->kind)},
        {QStringLiteral("exception_code"), failure->kind == RequestOutcome::Exception
                                               ? QJsonValue(int(failure->exceptionCode))
                                               : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("request"), failure->request.text()},
    };
}

} // namespace

// Works for each ending: a run that was cancelled or broke off is written with the same keys as a
// completed one, and "ending" and "failure" tell them apart.
QJsonObject calibrationResultJson(const CalibrationResult& result, const QString& tool) {
    const CalibrationSettings& settings = result.settings;
    QJsonArray channels;
    // Entries follow the order of the result's channels, and each carries its own channel name, so
    // a reader need not count positions.
    for (const ChannelCalibration& channel : result.channels)
        channels.append(channelJson(channel));
    // Units change on the way out: the stability span goes from tenths to degrees, and the settle
    // timeout from milliseconds to seconds, divided by 1000.0 to keep fractions, so 1500 becomes
    // 1.5. A mode other than CheckAndAdjust is written as "check".
    return {
        {QStringLiteral("format"), kCalibrationFormat},
        {QStringLiteral("tool"), tool},
        {QStringLiteral("started_at"), fileTimestamp(result.startedAt)},
        {QStringLiteral("ended_at"), fileTimestamp(result.endedAt)},
        {QStringLiteral("port"), result.port},
        {QStringLiteral("port_baud"), result.portBaud},
        {QStringLiteral("module"), moduleJson(result.configuration)},
        {QStringLiteral("mode"), settings.mode == CalibrationMode::CheckAndAdjust
                                     ? QStringLiteral("adjust")
                                     : QStringLiteral("check")},
        {QStringLiteral("stability"),
         QJsonObject{{QStringLiteral("count"), settings.stability.count},
                     {QStringLiteral("span"), degrees(settings.stability.spanTenths)}}},
        {QStringLiteral("settle_timeout"), settings.settleTimeoutMs / 1000.0},
        {QStringLiteral("ending"), endingKey(result.ending)},
        {QStringLiteral("failure"), failureJson(result.failure)},
        {QStringLiteral("passed"), result.passed()},
        {QStringLiteral("channels"), channels},
    };
}
