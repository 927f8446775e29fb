/*
 * Builds a package pin, passing the package to Pin and also keeping it for getPackage.
 */
#include "components/subcircuits/PackagePin.h"

#include "components/subcircuits/SubPackage.h"

PackagePin::PackagePin(const std::string& id, int index, SubPackage* package)
    : Pin(id, index, package), m_package(package)
{
}

PackagePin::~PackagePin() = default;
