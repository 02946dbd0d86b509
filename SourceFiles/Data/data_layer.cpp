// The data layer's library always has at least this translation unit.
namespace Data {
} // namespace Data
