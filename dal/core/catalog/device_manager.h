// The catalogue's selection: the active family, the active part and its run-time model.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "dal/core/catalog/catalog_tables.h"
#include "dal/core/catalog/device_attr.h"
#include "dal/core/catalog/device_model.h"

namespace qvtr {

inline constexpr const char* kDefaultPartNo = "TQS7430D-10";

// A selection replaces the model under the manager's lock; users take the model under the same
// lock as a shared_ptr and keep it alive while they use it, so a selection never frees a model
// that another thread still works with. Lists handed out stay owned by the manager; a list of
// part numbers of one family is overwritten by the next such query.
class DeviceManager {
public:
    // Builds the lists and selects kDefaultPartNo.
    DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;
    virtual ~DeviceManager();

    // 0, API_ERR_PART_NOT_SUPPORTED for a part the catalogue does not hold (exact, case-sensitive match),
    // API_ERR_INVALID_INPUT for a null text; a refusal changes nothing.
    int32_t SelectPartNo(const char* partNo);

    // Installs the model class of the family, keeping a model already of that class; 0.
    int32_t CreateModelForFamily(int32_t familyId);

    std::shared_ptr<DeviceModel> GetActiveModel() const;
    // The active model's attributes; the pointer keeps the model alive.
    std::shared_ptr<DeviceAttr> GetActiveAttr() const;

    // The part table's own text; null before the first selection.
    const char* GetActivePartNo() const;
    int32_t GetActivePartIndex() const;
    const FamilyEntry* GetActiveFamily() const;
    int32_t GetActiveTypeId() const;    // DeviceType, -1 before the first selection
    int32_t GetActiveFamilyId() const;  // DeviceFamilyId, -1 before the first selection

    static const FamilyEntry* FindFamily(const char* name);

    std::span<const char* const> GetSupportedFamilies() const;
    // Null: all 59 parts in family order; a family name: its parts; an unknown name: empty.
    std::span<const char* const> GetSupportedPartNo(const char* family);
    // Null for an unknown family.
    static const char* GetDefaultPartNo(const char* family);
    // The family's operation modes before the first 0, at most five; empty for an unknown name.
    static std::span<const int32_t> GetSupportedOpmodes(const char* family);

    // The attributes of any part, selected and bound to its family, without touching the
    // selection; null for an unknown part.
    static std::unique_ptr<DeviceAttr> FindPartAttr(const char* partNo);

private:
    void BuildPartNoList();
    int32_t CreateModelForFamilyLocked(int32_t familyId);

    mutable std::mutex lock_;
    std::shared_ptr<DeviceModel> model_;
    const FamilyEntry* family_ = nullptr;
    int32_t partIndex_ = -1;
    const char* partNo_ = nullptr;
    std::vector<const char*> familyNames_;
    std::vector<const char*> allParts_;
    std::vector<const char*> familyParts_;  // scratch list of the per-family query
};

}  // namespace qvtr
