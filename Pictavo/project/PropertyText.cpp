/*
 * Converts published Qt properties to element text and back. PublishedProperties lists the
 * properties declared after QObject's own. HeldObject and HeldList pick out the properties that
 * hold nested project objects or lists. PropertyValueText and SetPropertyFromText handle the
 * scalar properties by checking the enumeration flag and switching on the meta type. Numbers use
 * the user's locale without group separators in both directions. When a number fails to parse,
 * refuseNumber decides whether the text is an error or quietly becomes 0.
 */
#include "PropertyText.h"

#include "UBaseData.h"
#include "platform/AppError.h"

#include <QLocale>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>

namespace {

const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

QObject *heldQObject(const QObject &object, const QMetaProperty &property)
{
    // Only pointer-to-QObject property types are read; any other type gives nullptr without a
    // read. The callers' qobject_cast then narrows the result further.
    if (!(property.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return property.read(&object).value<QObject *>();
}

// The user's locale, without group separators so that the text reads back as one number.
QLocale numberLocale()
{
    QLocale locale;
    // Keeps written numbers free of separators: 1234.5 becomes "1234.5" rather than "1,234.5" in
    // an English locale.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

[[noreturn]] void invalidElement(const QString &text)
{
    throw AppError(QStringLiteral("Invalid property element: %1").arg(text));
}

// A text that has a number's form but that the property's type cannot hold (out of range, NaN,
// infinite) is refused with the property's name; any other text that is not a number reads as 0.
void refuseNumber(const QMetaProperty &property, const QString &text)
{
    // Example for an Int property: "abc" matches neither pattern, so this returns and the caller
    // stores 0. "99999999999" has integer form even though toInt failed on it, so this throws.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    // A real number written with the locale's decimal point; one with another reads as 0.
    const QString point = QRegularExpression::escape(numberLocale().decimalPoint());
    const QRegularExpression real(
        QStringLiteral("^\\s*[+-]?(([0-9]+(%1[0-9]*)?|%1[0-9]+)(e[+-]?[0-9]+)?|nan|inf|infinity)\\s*$").arg(point),
        QRegularExpression::CaseInsensitiveOption);
    // Every type other than Double, UInt and LongLong included, is checked against the integer
    // pattern.
    const bool isReal = property.metaType().id() == QMetaType::Double;
    if ((isReal ? real : integer).match(text).hasMatch())
        throw AppError(QStringLiteral("Invalid value of %1: %2").arg(QString::fromLatin1(property.name()), text));
}

} // namespace

QList<QMetaProperty> PublishedProperties(const QObject &object)
{
    const QMetaObject *meta = object.metaObject();
    QList<QMetaProperty> properties;
    // Starting at QObject's own property count leaves out objectName. Every later class's
    // properties follow in the meta-object's order.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        properties << meta->property(i);
    return properties;
}

TProjObj *HeldObject(const QObject &object, const QMetaProperty &property)
{
    return qobject_cast<TProjObj *>(heldQObject(object, property));
}

TBaseObjList *HeldList(const QObject &object, const QMetaProperty &property)
{
    return qobject_cast<TBaseObjList *>(heldQObject(object, property));
}

QString PropertyValueText(const QObject &object, const QMetaProperty &property)
{
    const QVariant value = property.read(&object);
    if (property.isEnumType()) {
        const int number = value.toInt();
        // A value with no name in the enumeration is written as its number; reading accepts names
        // only.
        const char *name = property.enumerator().valueToKey(number);
        return name ? QString::fromLatin1(name) : QString::number(number);
    }
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? trueText : falseText;
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::UInt:
        // Example: 4294967295 is written as "-1".
        return QString::number(int32_t(value.toUInt()));
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Zero, -0.0 included, is written as "0" without the locale's formatting.
        return value.toDouble() == 0 ? QStringLiteral("0")
                                     : numberLocale().toString(value.toDouble(), 'g', 15);
    case QMetaType::QString:
        return value.toString();
    default:
        return {};
    }
}

void SetPropertyFromText(QObject &object, const QMetaProperty &property, const QString &text)
{
    QVariant value;
    bool ok = false;
    if (property.isEnumType()) {
        const QMetaEnum type = property.enumerator();
        for (int i = 0; i < type.keyCount() && !ok; ++i) {
            // Each key is compared exactly, case included; the value of the first matching key is
            // taken.
            if (text == QLatin1String(type.key(i))) {
                value = type.value(i);
                ok = true;
            }
        }
        if (!ok)
            invalidElement(text);
    } else {
        switch (property.metaType().id()) {
        case QMetaType::Bool:
            // Only exactly "True" or "False" is accepted; "true" or any other spelling throws.
            if (text != trueText && text != falseText)
                invalidElement(text);
            value = text == trueText;
            break;
        case QMetaType::Int: {
            const int number = text.toInt(&ok);
            if (!ok)
                refuseNumber(property, text);
            value = ok ? number : 0;
            break;
        }
        case QMetaType::UInt: {
            // Written as the signed reading; the unsigned form is accepted as well.
            uint number = uint(text.toInt(&ok));
            if (!ok)
                number = text.toUInt(&ok);
            if (!ok)
                refuseNumber(property, text);
            value = ok ? number : 0u;
            break;
        }
        case QMetaType::LongLong: {
            const qint64 number = text.toLongLong(&ok);
            if (!ok)
                refuseNumber(property, text);
            value = ok ? number : qint64(0);
            break;
        }
        case QMetaType::Double: {
            const double number = numberLocale().toDouble(text, &ok);
            // A NaN or infinity that the locale parses is treated as a failure, so refuseNumber
            // sees "nan" or "inf" and throws.
            if (ok && !std::isfinite(number))
                ok = false;
            if (!ok)
                refuseNumber(property, text);
            value = ok ? number : 0.0;
            break;
        }
        case QMetaType::QString:
            value = text;
            break;
        default:
            // Other types are not written at all; the property keeps its value.
            return;
        }
    }
    property.write(&object, value);
}
