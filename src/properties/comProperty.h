#pragma once

#include <cstdint>
#include <string>

// A named value of a circuit item, read and written as text so that the
// circuit loader, host updates and the item-line writer treat all values alike.
class comProperty
{
public:
    comProperty(const std::string& name, const std::string& caption, const std::string& unit, const std::string& type,
                int flags);
    virtual ~comProperty() = default;

    comProperty(const comProperty&) = delete;
    comProperty& operator=(const comProperty&) = delete;

    std::string getName() const { return m_name; }
    std::string getCaption() const { return m_caption; }
    std::string getType() const { return m_type; }
    std::string getUnit() const { return m_unit; }
    uint8_t getFlags() const { return m_flags; }
    // The id of the item that owns the property, for the lines that name a
    // refused value; the item keeps the text alive as long as the property.
    void setOwner(const std::string* ownerId) { m_owner = ownerId; }

    // Sets the value from a text. Returns false when nothing was applied (a
    // number that does not convert), so a host update can report it.
    virtual bool setValStr(const std::string& text);
    // The value as shown to callers.
    virtual std::string getValStr();
    virtual double getValue();
    // The value as written into an item line; empty means "not written".
    virtual std::string toString();

protected:
    std::string m_name;
    std::string m_caption;
    std::string m_type;
    std::string m_unit;
    uint8_t m_flags;
    const std::string* m_owner = nullptr;
};

// Numeric property: value texts carry an optional unit word that becomes the
// display unit; a bare number is read in the unit currently shown.
class numProp : public comProperty
{
public:
    numProp(const std::string& name, const std::string& caption, const std::string& unit, const std::string& type,
            int flags);

    // Reads "<number> [words...] <unit>". On a number that does not convert,
    // or a value that is not finite ("nan", "inf", an overflow through the
    // unit), it writes a line to standard error, returns 0 and sets *ok to
    // false (the unit is then left as it was).
    double parseValue(const std::string& text, bool* ok = nullptr);
    std::string formatValue(double value) const;
    std::string valueWithUnit(double value, const std::string& unit) const;
};

// Text property: its value is escaped when written into an item line.
class strBaseProp : public comProperty
{
public:
    strBaseProp(const std::string& name, const std::string& caption, const std::string& unit, const std::string& type,
                int flags);

    // The text read as a leading number; throws std::invalid_argument when it
    // does not start with one and std::out_of_range when it overflows.
    double getValue() override;

    static std::string escapeXml(std::string text);
    static std::string unescapeXml(std::string text);
};
