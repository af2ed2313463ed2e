/*
 * Keeps the catalogue's active selection. The family table fills fixed name lists at construction.
 * SelectPartNo resolves a part to its family and index, installs the family's model class under
 * the lock and points the model's attributes at the part. A model is replaced only when its exact
 * dynamic type differs from the class the family needs, so a selection within the same family
 * keeps the model and its state. A change of family moves the operation state into a fresh model.
 */
#include "dal/core/catalog/device_manager.h"

#include <cstring>
#include <typeinfo>

#include "dal/core/catalog/dev_attr_74x0.h"
#include "dal/core/catalog/dev_attr_82xx.h"
#include "dal/core/catalog/dev_attr_dac.h"
#include "dal/core/catalog/dev_model_74x0.h"
#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/dev_model_ds.h"
#include "dal/core/catalog/device_types.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// The three switches must list the same families: ModelClass decides whether the model is
// replaced, NewModel builds it without a null check, and NewAttr feeds FindPartAttr.
std::shared_ptr<DeviceModel> NewModel(int32_t familyId) {
    switch (familyId) {
        case DEVICE_FAMILY_74X0: return std::make_shared<DevModel_74x0>();
        case DEVICE_FAMILY_82XR: return std::make_shared<DevModel_82xx>();
        case DEVICE_FAMILY_6KXBX: return std::make_shared<DevModel_6kxbx>();
        case DEVICE_FAMILY_6KXDX: return std::make_shared<DevModel_6kxdx>();
        default: return nullptr;
    }
}

const std::type_info* ModelClass(int32_t familyId) {
    switch (familyId) {
        case DEVICE_FAMILY_74X0: return &typeid(DevModel_74x0);
        case DEVICE_FAMILY_82XR: return &typeid(DevModel_82xx);
        case DEVICE_FAMILY_6KXBX: return &typeid(DevModel_6kxbx);
        case DEVICE_FAMILY_6KXDX: return &typeid(DevModel_6kxdx);
        default: return nullptr;
    }
}

std::unique_ptr<DeviceAttr> NewAttr(int32_t familyId) {
    switch (familyId) {
        case DEVICE_FAMILY_74X0: return std::make_unique<DevAttr_74x0>();
        case DEVICE_FAMILY_82XR: return std::make_unique<DevAttr_82xx>();
        case DEVICE_FAMILY_6KXBX: return std::make_unique<DevAttr_6kxbx>();
        case DEVICE_FAMILY_6KXDX: return std::make_unique<DevAttr_6kxdx>();
        default: return nullptr;
    }
}

}  // namespace

DeviceManager::DeviceManager() {
    for (const FamilyEntry& family : FamilyTable()) familyNames_.push_back(family.name);
    BuildPartNoList();
    SelectPartNo(kDefaultPartNo);
}

DeviceManager::~DeviceManager() = default;

// familyParts_ is sized for all parts, so any one family's list fits without reallocating, and
// spans handed out earlier keep pointing at the same storage.
void DeviceManager::BuildPartNoList() {
    size_t total = 0;
    for (const FamilyEntry& family : FamilyTable()) total += family.partCount;
    allParts_.assign(total, nullptr);
    familyParts_.assign(total, nullptr);
    size_t next = 0;
    for (const FamilyEntry& family : FamilyTable()) {
        for (uint32_t i = 0; i < family.partCount; ++i) allParts_[next++] = family.partAt(i)->partNo;
    }
}

int32_t DeviceManager::SelectPartNo(const char* partNo) {
    if (partNo == nullptr) return API_ERR_INVALID_INPUT;
    uint32_t index = 0;
    const FamilyEntry* family = FindPartFamily(partNo, &index);
    if (family == nullptr) return API_ERR_PART_NOT_SUPPORTED;

    std::lock_guard<std::mutex> guard(lock_);
    partIndex_ = static_cast<int32_t>(index);
    family_ = family;
    // This runs before SelectPart so that the attributes selected belong to the model that ends up
    // installed. Within the same family only the attributes are re-pointed.
    CreateModelForFamilyLocked(family->id);
    model_->Attr().SelectPart(partIndex_);
    model_->Attr().SetFamily(family);
    partNo_ = family->partAt(index)->partNo;
    // InitChannels runs on every DAC selection, including one that keeps the existing model.
    if (auto* dac = dynamic_cast<DevModel_dac*>(model_.get())) dac->InitChannels();
    return API_OK;
}

int32_t DeviceManager::CreateModelForFamily(int32_t familyId) {
    std::lock_guard<std::mutex> guard(lock_);
    return CreateModelForFamilyLocked(familyId);
}

int32_t DeviceManager::CreateModelForFamilyLocked(int32_t familyId) {
    const std::type_info* wanted = ModelClass(familyId);
    // An unknown family id leaves the current model in place and still returns 0.
    if (wanted == nullptr) return API_OK;
    // typeid on the dereferenced model yields its dynamic class, so a model of the same exact
    // class and its state are kept.
    if (model_ != nullptr && typeid(*model_) == *wanted) return API_OK;
    std::shared_ptr<DeviceModel> created = NewModel(familyId);
    if (model_ != nullptr) {
        // Carries over operation mode, waveform and slot; the first model instead starts from
        // defaults and saves them.
        created->MigrateFrom(model_.get());
    } else {
        created->Reset();
        created->Snapshot();
    }
    // The old model lives on while another thread still holds it.
    model_ = std::move(created);
    return API_OK;
}

std::shared_ptr<DeviceModel> DeviceManager::GetActiveModel() const {
    std::lock_guard<std::mutex> guard(lock_);
    return model_;
}

std::shared_ptr<DeviceAttr> DeviceManager::GetActiveAttr() const {
    std::shared_ptr<DeviceModel> model = GetActiveModel();
    if (model == nullptr) return nullptr;
    DeviceAttr* attr = &model->Attr();
    // Aliasing constructor: the pointer shares ownership of the model, so the attributes stay
    // valid after a later selection replaces it.
    return std::shared_ptr<DeviceAttr>(std::move(model), attr);
}

const char* DeviceManager::GetActivePartNo() const {
    std::lock_guard<std::mutex> guard(lock_);
    return partNo_;
}

int32_t DeviceManager::GetActivePartIndex() const {
    std::lock_guard<std::mutex> guard(lock_);
    return partIndex_;
}

const FamilyEntry* DeviceManager::GetActiveFamily() const {
    std::lock_guard<std::mutex> guard(lock_);
    return family_;
}

int32_t DeviceManager::GetActiveTypeId() const {
    const FamilyEntry* family = GetActiveFamily();
    return family != nullptr ? family->type : -1;
}

int32_t DeviceManager::GetActiveFamilyId() const {
    const FamilyEntry* family = GetActiveFamily();
    return family != nullptr ? family->id : -1;
}

const FamilyEntry* DeviceManager::FindFamily(const char* name) {
    if (name == nullptr) return nullptr;
    for (const FamilyEntry& family : FamilyTable()) {
        if (std::strcmp(family.name, name) == 0) return &family;
    }
    return nullptr;
}

std::span<const char* const> DeviceManager::GetSupportedFamilies() const { return familyNames_; }

std::span<const char* const> DeviceManager::GetSupportedPartNo(const char* family) {
    // The full list is fixed at construction and is read without the lock.
    if (family == nullptr) return allParts_;
    const FamilyEntry* entry = FindFamily(family);
    if (entry == nullptr) return {};
    // The scratch list is written under the lock, but the returned span points into it and is
    // overwritten by the next per-family query.
    std::lock_guard<std::mutex> guard(lock_);
    for (uint32_t i = 0; i < entry->partCount; ++i) familyParts_[i] = entry->partAt(i)->partNo;
    return std::span<const char* const>(familyParts_.data(), entry->partCount);
}

const char* DeviceManager::GetDefaultPartNo(const char* family) {
    const FamilyEntry* entry = FindFamily(family);
    return entry != nullptr ? entry->defaultPart : nullptr;
}

std::span<const int32_t> DeviceManager::GetSupportedOpmodes(const char* family) {
    const FamilyEntry* entry = FindFamily(family);
    if (entry == nullptr) return {};
    size_t n = 0;
    while (n < kFamilyOpModesReported && entry->opModes[n] != 0) ++n;
    return std::span<const int32_t>(entry->opModes, n);
}

std::unique_ptr<DeviceAttr> DeviceManager::FindPartAttr(const char* partNo) {
    uint32_t index = 0;
    const FamilyEntry* family = FindPartFamily(partNo, &index);
    if (family == nullptr) return nullptr;
    // The attributes are built apart from any model, so selecting a part here leaves the manager's
    // selection untouched.
    std::unique_ptr<DeviceAttr> attr = NewAttr(family->id);
    attr->SelectPart(static_cast<int32_t>(index));
    attr->SetFamily(family);
    return attr;
}

}  // namespace qvtr
