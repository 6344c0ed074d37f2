#pragma once
// The process-wide list of the ASPI module's host adapters, with the module's support status
// and the error text of the last load.
#include <cstdint>
#include <vector>

class IHostAdapter;

class AspiManager {
public:
    // The one instance, made on first use (thread-safe); at process exit its adapters are
    // destroyed.
    static AspiManager& instance();
    ~AspiManager();
    AspiManager(const AspiManager&) = delete;
    AspiManager& operator=(const AspiManager&) = delete;

    // Loads the module when none is loaded, asks it for its adapters and makes one object per
    // adapter; false with the error text when the module offers none.
    bool load(bool extendedDriveSearch);
    void releaseAdapters();
    std::int16_t adapterCount() const { return adapterCount_; }
    std::uint32_t supportStatus() const { return supportStatus_; }
    const char* errorText() const { return errorText_; }
    void setErrorText(const char* text);
    // Null when n is out of range or the adapter could not be made.
    IHostAdapter* adapter(int n) const;
    // False when n is not below the count, the adapter is missing or its inquiry failed. The
    // identifier (null: not wanted) receives 16 characters into 17 bytes, cleared first.
    bool getAdapterInfo(int n, std::uint16_t* targetCount, std::uint32_t* maxTransfer, char* identifier) const;

private:
    AspiManager() = default;
    void createAdapters(int count);

    std::uint32_t supportStatus_ = 0;
    std::int16_t adapterCount_ = 0;
    char errorText_[256] = {};
    std::vector<IHostAdapter*> adapters_;
};
