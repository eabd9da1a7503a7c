#pragma once
// Stand-in until the translation support arrives from main.
#include <QTranslator>
#include <memory>
namespace kv {
inline constexpr int LanguageGerman = 7;
inline constexpr int LanguageEnglish = 9;
inline std::unique_ptr<QTranslator> ProgramTranslator(int) { return nullptr; }
}  // namespace kv
