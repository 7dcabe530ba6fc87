#pragma once

class Transform;

// The pair of options that name the column a kind adds: "Auto_New_Name" and "New_Name".
namespace NewColumnName {

void addParameters(Transform &transform, bool useSavedDefaults);

} // namespace NewColumnName
