#pragma once

#include <string>

#include "framework/Pin.h"

class SubPackage;

// A connected pin of an editable package.
class PackagePin : public Pin
{
public:
    PackagePin(const std::string& id, int index, SubPackage* package);
    ~PackagePin() override;

    SubPackage* getPackage() const { return m_package; }

private:
    SubPackage* m_package;
};
