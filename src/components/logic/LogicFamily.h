#pragma once

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

// One row of the family table: the supply (V; negative keeps the device's
// own supply), the input thresholds and output levels as fractions of the
// supply, the impedances (ohm) and the pull-up values, which are stored
// only.
struct LogicFamilyData
{
    double supply;
    double inpLHp;
    double inpHLp;
    double inpImp;
    double inpPul;
    double outHip;
    double outLop;
    double outImp;
    double outPul;
};

// The electrical parameter set of a digital device: supply, thresholds and
// levels (in volts and as fractions of the supply, so a new supply moves
// them along), impedances, pull-ups, gate delay and edge times, and the name
// of the family last selected.
//
// The process-wide family table holds the rows "Default" and "Custom" and
// those of the data file "logic_families.model", read once, when the first
// device is built.
//
// The setters below are virtual: a device base overrides them to push each
// value into its pins. The base versions keep only the fractions and times.
//
// Threads: everything runs on the host thread, except that a device's step
// reads the gate delay and its count, which are atomics.
class LogicFamily
{
public:
    LogicFamily();
    virtual ~LogicFamily();

    LogicFamily(const LogicFamily&) = delete;
    LogicFamily& operator=(const LogicFamily&) = delete;

    virtual void setSupplyV(double volts);
    virtual void setInputHighV(double volts);
    virtual void setInputLowV(double volts);
    virtual void setInPullups(double value);
    virtual void setOutHighV(double volts);
    virtual void setOutLowV(double volts);
    virtual void setInputImped(double ohms);
    virtual void setOutImped(double ohms);
    virtual void setOutPullups(double value);
    virtual void setRiseTime(double seconds);
    virtual void setFallTime(double seconds);
    // Every name of the family table, in the table's own order.
    virtual std::vector<std::string> getFamilyNames(const std::string& unused);
    virtual std::vector<std::string> getFamilyOptions(const std::string& unused);

    // The "Family" setter. "Custom" keeps the fractions and re-derives the
    // volts from them; any other name applies that row. A name the table
    // lacks is refused (a row of zeros would give a supply of 0 V).
    bool setFamily(const std::string& name);
    std::string getFamily() const { return m_familyName; }
    // Re-applies every electrical value through the virtual setters.
    void updateFamily();
    // Applies a row without naming it.
    void setFamilyData(const LogicFamilyData& row);

    void setGateDelay(double seconds);
    void setPropGates(double count) { m_propGates = count; }

    double getSupplyV() const { return m_supply; }
    double getInputHighV() const { return m_inpHighV; }
    double getInputLowV() const { return m_inpLowV; }
    double getInputImped() const { return m_inpImp; }
    double getInPullups() const { return m_inpPullups; }
    double getOutHighV() const { return m_outHighV; }
    double getOutLowV() const { return m_outLowV; }
    double getOutImped() const { return m_outImp; }
    double getOutPullups() const { return m_outPullups; }
    double getPropGates() const { return m_propGates; }
    // The times in seconds.
    double getGateDelay() const { return m_gateDelay * 1e-12; }
    double getRiseTime() const { return m_riseTime * 1e-12; }
    double getFallTime() const { return m_fallTime * 1e-12; }
    // The input high threshold as a fraction of the supply.
    double getInputHighFraction() const { return m_inpLHp; }

    // --- The family table (host thread) ---
    // Puts the built-in rows in and reads "logic_families.model" when the
    // data folder has one.
    static void getFamilies();
    // Reads the rows of a family file's text into the table. A value that is
    // not a number ends the reading with a line naming the file and the
    // line: false. Rows read before it stay.
    static bool readFamilyText(const std::string& text);
    // Empties the table, so the next device built reads the file again (for
    // tests that give the data folder a new family file).
    static void clearFamilies();
    static const std::unordered_map<std::string, LogicFamilyData>& familyTable();

protected:
    // The id of the device, for the lines that name a refused value.
    virtual std::string familyOwner() const { return {}; }

    // Gate delay and edge times in ps.
    std::atomic<double> m_gateDelay{100};
    std::atomic<double> m_propGates{1.0};
    double m_riseTime = 3000;
    double m_fallTime = 4000;
    bool m_updating = false;
    double m_supply = 5.0;
    double m_inpHighV = 2.5;
    double m_inpLHp = 0.5;
    double m_inpLowV = 2.5;
    double m_inpHLp = 0.5;
    double m_outHighV = 5.0;
    double m_outHip = 1.0;
    double m_outLowV = 0.0;
    double m_outLop = 0.0;
    double m_inpImp = 1e9;
    double m_outImp = 40;
    double m_inpPullups = 0;
    double m_outPullups = 0;
    std::string m_familyName = "Custom";
};
