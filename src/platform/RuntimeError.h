#pragma once
#include <QString>
#include <stdexcept>

// A numbered run-time error {number, source, description}, as raised by controls and classes.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(long number, QString source, QString description)
        : std::runtime_error(description.toStdString()), m_number(number),
          m_source(std::move(source)), m_description(std::move(description)) {}

    long number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }

    // The object error base: errors of classes are numbered from it.
    static constexpr long kObjectError = -2147221504L; // 0x80040000

    // The standard texts of the run time's own numbers.
    static QString standardText(long number);
    // Raises a standard error with its standard text.
    [[noreturn]] static void raise(long number, const QString& source);

private:
    long m_number;
    QString m_source;
    QString m_description;
};

// The executable name followed by "." and the given class or procedure, as error sources are written.
QString errorSource(const QString& what);
