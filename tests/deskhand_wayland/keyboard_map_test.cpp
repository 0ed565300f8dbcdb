/*
 * Checks how characters become key strokes, including those the US layout lacks. UsLayout finds
 * the keycode and modifiers for keysyms it has; SpareKeycodes assigns the others to a limited
 * range of extra keycodes; keymapWithSpareKeys writes those assignments into the layout's keymap
 * text. Calls follow an order: place a run of keysyms, upload a keymap if changedSinceUpload says
 * so, call markUploaded, then place what is left of the text. The finished text is compiled with
 * libxkbcommon to see that both old and new keys work.
 */
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <vector>

#include "deskhand/platform/linux/wayland/keymap_text.h"
#include "deskhand/platform/linux/wayland/spare_keycodes.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

constexpr KeySymbol U_UMLAUT = XKB_KEY_udiaeresis;
constexpr KeySymbol SHARP_S = XKB_KEY_ssharp;
// Characters without a keysym name of their own use 0x1000000 plus the code point.
constexpr KeySymbol CJK_WORLD = 0x1000000 + 0x4e16;
constexpr KeySymbol WAVING_HAND = 0x1000000 + 0x1f44b;
constexpr KeySymbol COMBINING_ACUTE = 0x1000000 + 0x0301;

// place returns how many leading elements of the text are covered, repeats included: four here,
// although only three keycodes are taken because ü occurs twice.
TEST(SpareKeycodes, PlacesFromTheFirstKeycodeAndReusesPlacedKeysyms) {
  SpareKeycodes spares;
  const std::vector<KeySymbol> text{U_UMLAUT, SHARP_S, U_UMLAUT, CJK_WORLD};
  EXPECT_EQ(spares.place(text), text.size());
  EXPECT_EQ(spares.keycodeFor(U_UMLAUT), FIRST_SPARE_KEYCODE);
  EXPECT_EQ(spares.keycodeFor(SHARP_S), FIRST_SPARE_KEYCODE + 1);
  EXPECT_EQ(spares.keycodeFor(CJK_WORLD), FIRST_SPARE_KEYCODE + 2);
  EXPECT_EQ(spares.placed().size(), 3u);
  EXPECT_TRUE(spares.changedSinceUpload());
  // The changed flag stays set until this call, so without it the check below could not tell a
  // reused placement from a new one.
  spares.markUploaded();
  // The same characters again need no new keymap.
  EXPECT_EQ(spares.place(std::vector<KeySymbol>{CJK_WORLD, U_UMLAUT}), 2u);
  EXPECT_FALSE(spares.changedSinceUpload());
  EXPECT_EQ(spares.keycodeFor(CJK_WORLD), FIRST_SPARE_KEYCODE + 2);
}

// With three keycodes, ü, ß, ü and 世 fit, and the waving hand would need a fourth. place stops
// there and returns 4 instead of evicting, because all keysyms of one chunk have to be in the same
// keymap.
TEST(SpareKeycodes, MoreDistinctCharactersThanKeycodesGoInChunks) {
  SpareKeycodes spares(FIRST_SPARE_KEYCODE, 3);
  const std::vector<KeySymbol> text{U_UMLAUT, SHARP_S, U_UMLAUT, CJK_WORLD, WAVING_HAND, SHARP_S, COMBINING_ACUTE};
  // The first chunk ends before the fourth distinct character.
  const size_t first = spares.place(text);
  EXPECT_EQ(first, 4u);
  spares.markUploaded();
  // The next chunk starts there; it keeps what it needs (ß) and evicts the rest, oldest first.
  const std::vector<KeySymbol> rest(text.begin() + static_cast<std::ptrdiff_t>(first), text.end());
  EXPECT_EQ(spares.place(rest), rest.size());
  EXPECT_TRUE(spares.changedSinceUpload());
  EXPECT_TRUE(spares.keycodeFor(WAVING_HAND));
  EXPECT_TRUE(spares.keycodeFor(SHARP_S));
  EXPECT_TRUE(spares.keycodeFor(COMBINING_ACUTE));
  // The three keysyms found above fill all three keycodes, so ü and 世 are gone. The loop checks
  // that their keycodes were reused and the range did not grow.
  EXPECT_EQ(spares.placed().size(), 3u);
  for (const auto& [keycode, keysym] : spares.placed()) {
    EXPECT_GE(keycode, FIRST_SPARE_KEYCODE);
    EXPECT_LT(keycode, FIRST_SPARE_KEYCODE + 3);
  }
}

// Eviction goes by last use, not by first placement. ü gets the first keycode and ß the second;
// placing ü again only refreshes it, so 世 takes over ß's keycode, the first plus 1.
TEST(SpareKeycodes, EvictsTheLeastRecentlyUsed) {
  SpareKeycodes spares(FIRST_SPARE_KEYCODE, 2);
  spares.place(std::vector<KeySymbol>{U_UMLAUT});
  spares.place(std::vector<KeySymbol>{SHARP_S});
  spares.place(std::vector<KeySymbol>{U_UMLAUT});  // ü used again: ß is now the oldest
  spares.place(std::vector<KeySymbol>{CJK_WORLD});
  EXPECT_TRUE(spares.keycodeFor(U_UMLAUT));
  EXPECT_FALSE(spares.keycodeFor(SHARP_S));
  EXPECT_EQ(spares.keycodeFor(CJK_WORLD), FIRST_SPARE_KEYCODE + 1);
}

// libxkbcommon objects are reference counted and must be given back with their unref function,
// never with delete.
struct KeymapDeleter {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct ContextDeleter {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};

// Reads layout 0, where level 0 is the plain key and level 1 the shifted one. A key with no
// keysym, or with several, at that level counts as NoSymbol. The array belongs to the keymap, so
// the value is returned and not the pointer.
KeySymbol symbolAt(xkb_keymap* keymap, uint32_t keycode, uint32_t level = 0) {
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &syms) != 1) return XKB_KEY_NoSymbol;
  return syms[0];
}

TEST(KeymapText, DeclaresOurKeysAndLeavesTheLayoutsKeysAlone) {
  const auto layout = UsLayout::compile();
  ASSERT_TRUE(layout);
  SpareKeycodes spares;
  spares.place(std::vector<KeySymbol>{U_UMLAUT, CJK_WORLD, WAVING_HAND, COMBINING_ACUTE});
  // A keycode near the end of the range too, so the declared maximum has to reach it.
  SpareKeycodes wide(FIRST_SPARE_KEYCODE + 250, 6);
  wide.place(std::vector<KeySymbol>{SHARP_S});
  auto keys = spares.placed();
  // The ranges do not meet, since the first set uses only four keycodes, so the union holds all
  // five keys.
  keys.insert(wide.placed().begin(), wide.placed().end());

  const auto text = keymapWithSpareKeys(layout->text(), keys);
  ASSERT_TRUE(text);
  // Environment variables that set default layout names are ignored, which keeps the result the
  // same on every machine.
  std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
      xkb_keymap_new_from_string(context.get(), text->c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  ASSERT_TRUE(keymap) << "the compositor could not compile it either";
  // Each added key has its keysym at level 0, so it types without a modifier.
  for (const auto& [keycode, keysym] : keys) EXPECT_EQ(symbolAt(keymap.get(), keycode), keysym) << keycode;
  EXPECT_GE(xkb_keymap_max_keycode(keymap.get()), FIRST_SPARE_KEYCODE + 250);

  // Named keys and shortcuts keep their usual keycodes (evdev + 8).
  EXPECT_EQ(symbolAt(keymap.get(), 22), XKB_KEY_BackSpace);
  EXPECT_EQ(symbolAt(keymap.get(), 38), XKB_KEY_a);
  EXPECT_EQ(symbolAt(keymap.get(), 38, 1), XKB_KEY_A);
  EXPECT_EQ(symbolAt(keymap.get(), 37), XKB_KEY_Control_L);
  EXPECT_EQ(symbolAt(keymap.get(), 36), XKB_KEY_Return);

  // Without keys of ours it is the layout's own text.
  EXPECT_EQ(keymapWithSpareKeys(layout->text(), {}), layout->text());
  // Text that is not a keymap yields nothing, so a caller must check the result before using it.
  EXPECT_FALSE(keymapWithSpareKeys("no keymap here", keys));
}

// strokeFor is the reverse lookup, from keysym to key. The masks are bits of the standard XKB
// modifiers: Shift is bit 0, Control bit 2, Mod1 (Alt) bit 3 and Mod4 (Super) bit 6, hence 1, 4, 8
// and 64.
TEST(UsLayout, TypesItsCharactersOnTheirKeysWithTheLevelsModifiers) {
  const auto layout = UsLayout::compile();
  ASSERT_TRUE(layout);
  const ModifierMasks& masks = layout->masks();
  EXPECT_EQ(masks.shift, 1u);
  EXPECT_EQ(masks.control, 4u);
  EXPECT_EQ(masks.alt, 8u);
  EXPECT_EQ(masks.super, 64u);
  struct Case {
    KeySymbol keysym;
    uint32_t keycode;
    uint32_t modifiers;
  };
  // a and A share keycode 38 and differ only in the modifiers, where 1 is the Shift mask; the
  // exclamation mark is likewise Shift on keycode 10.
  const Case cases[] = {
      {XKB_KEY_a, 38, 0},      {XKB_KEY_A, 38, 1},     {XKB_KEY_exclam, 10, 1}, {XKB_KEY_BackSpace, 22, 0},
      {XKB_KEY_Return, 36, 0}, {XKB_KEY_space, 65, 0}, {XKB_KEY_comma, 59, 0},  {XKB_KEY_F12, 96, 0},
  };
  for (const Case& c : cases) {
    const auto stroke = layout->strokeFor(c.keysym);
    ASSERT_TRUE(stroke) << c.keysym;
    EXPECT_EQ(stroke->keycode, c.keycode) << c.keysym;
    EXPECT_EQ(stroke->modifiers, c.modifiers) << c.keysym;
  }
  // An empty result marks the characters that need a spare keycode.
  for (const KeySymbol missing : {U_UMLAUT, SHARP_S, CJK_WORLD, WAVING_HAND}) EXPECT_FALSE(layout->strokeFor(missing));
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::wayland
