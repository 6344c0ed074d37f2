#pragma once
#include "tavu/CObject.h"
#include "tavu/IArray.h"
#include "tavu/IWin32FileType.h"
#include "tavu/win32/windowsApi.h"

#include <shellapi.h>

namespace tavu::win32 {

// A file type as the manager fills it; nothing changes it once handed out.
class CFileType : public CObject, public virtual IWin32FileType {
public:
    // The shell's type name as description and its icon index.
    explicit CFileType(const SHFILEINFOW& info);
    CFileType();

    virtual void setIconURI(const IURI& uri);
    virtual void setDescription(const String& description);
    virtual void setPerceivedType(std::int32_t type);
    virtual void addExtension(const String& extension);
    void setDefaultProgramName(const String& name) { defaultProgramName_ = name; }
    void setDefaultProgramURI(const IURI& uri) { defaultProgramURI_ = uri.clone(); }
    void setSystemIconIndex(std::int32_t index) { systemIconIndex_ = index; }
    void setGroup(bool group) { group_ = group; }
    std::int32_t getSystemIconIndex() const { return systemIconIndex_; }

    // A "winsysicon" URI for an index of 0 or more, else the icon URI.
    P<IURI> getIcon() override;
    String getDescription() override { return description_; }
    P<IEnum> getExtensions() override;
    String getDefaultProgramName() override { return defaultProgramName_; }
    P<IURI> getDefaultProgramURI() override { return defaultProgramURI_; }
    bool isGroup() override { return group_; }
    std::int32_t getPerceivedType() override { return perceivedType_; }

private:
    String description_;
    String defaultProgramName_;
    P<IURI> defaultProgramURI_;
    // PERCEIVEDTYPE_UNSPECIFIED until set.
    std::int32_t perceivedType_ = -2;
    P<IArray> extensions_;
    bool group_ = false;
    P<IURI> iconURI_;
    std::int32_t systemIconIndex_ = -1;
};

} // namespace tavu::win32
