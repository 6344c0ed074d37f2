#include "tavu/win32/CFileType.h"

#include "tavu/CArray.h"
#include "tavu/IString.h"
#include "tavu/win32/iconURIs.h"

namespace tavu::win32 {

namespace {

constexpr std::int32_t ExtensionsCapacity = 10;

} // namespace

CFileType::CFileType(const SHFILEINFOW& info)
    : description_(String(static_cast<const wchar_t*>(info.szTypeName))), defaultProgramName_(String("")),
      extensions_(makeArray(__FILE__, __LINE__, ExtensionsCapacity)), systemIconIndex_(info.iIcon)
{
}

CFileType::CFileType()
    : description_(String("")), defaultProgramName_(String("")),
      extensions_(makeArray(__FILE__, __LINE__, ExtensionsCapacity))
{
}

void CFileType::setIconURI(const IURI& uri)
{
    iconURI_ = uri.clone();
}

void CFileType::setDescription(const String& description)
{
    description_ = description;
}

void CFileType::setPerceivedType(std::int32_t type)
{
    perceivedType_ = type;
}

void CFileType::addExtension(const String& extension)
{
    extensions_->append(extension.pointer().get());
}

P<IURI> CFileType::getIcon()
{
    if (systemIconIndex_ >= 0) return makeSystemIconURI(systemIconIndex_);
    return iconURI_;
}

P<IEnum> CFileType::getExtensions()
{
    return extensions_->getEnum();
}

} // namespace tavu::win32
