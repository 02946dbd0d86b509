/*
 * Turns a constant table of event keys and Chinese descriptions into Qt strings, offered as a list
 * in table order and as a map sorted by key. The list is built from the table on its first
 * request, the map from the list on its own, and later calls return the same objects. Single
 * lookups go through the map, so a new table row reaches all three functions.
 */
#include "Data/usage_event_keys.h"

namespace Data {
namespace {

struct RawKey {
	const char *key = nullptr;
	const char *description = nullptr;
};

constexpr RawKey kKeys[] = {
	{ "create_label", "首页新建标签" },
	{ "user_login_style", "用户登录" },
	{ "homeGuide_welcome_click", "欢迎页面点击" },
	{ "homeGuide_connect_click", "连接打印机引导点击" },
	{ "homeGuide_createLabel_click", "创建标签机引导点击" },
	{ "editGuide_add_element", "编辑器-添加元素引导" },
	{ "editGuide_move_element", "编辑器-移动元素引导" },
	{ "editGuide_setStyle_element", "编辑器-设置元素样式引导" },
	{ "editGuide_setAlign_element", "编辑器-设置元素对齐引导" },
	{ "edit_add_element", "编辑器-点击添加元素" },
	{ "edit_element_operate", "编辑器_顶部工具栏_元素操作点击" },
	{ "edit_element_align", "编辑器_顶部工具栏_对齐操作" },
	{ "text_set_font", "文本_字体设置" },
	{ "text_set_fontSize", "文本_字号设置" },
	{ "text_set_fontstyle", "文本_样式设置" },
	{ "text_set_fontAlign", "文本_文字对齐设置" },
	{ "text_set_spacing", "文本_文字间距设置" },
	{ "text_set_direction", "文本_文字方向设置" },
	{ "text_set_reverse", "文本_文字反白设置" },
	{ "barcode_set_font", "条形码-字体设置" },
	{ "barcode_set_format", "条形码-格式设置" },
	{ "barcode_set_text_position", "条形码-文本位置设置" },
	{ "barcode_set_text_align", "条形码-文本对齐设置" },
	{ "barcode_set_fontsize", "条形码-文本字号设置" },
	{ "qrcode_set_format", "二维码-格式设置" },
	{ "qrcode_set_fault", "二维码-容错率设置" },
	{ "sticker_add", "贴纸-添加" },
	{ "shape_switch", "替换形状" },
	{ "template_save", "模板保存/另存为" },
	{ "template_edit", "模板编辑方式" },
	{ "industry_template_size", "行业模板尺寸筛选" },
	{ "industry_template_classify", "行业模板分类筛选" },
	{ "industry_template_search", "行业模板搜索" },
	{ "industry_template_click", "行业模板使用" },
	{ "user_survey_confirm", "用户调研点击" },
};

} // namespace

const std::vector<UsageEventKey> &eventTypeKeys() {
	static const auto result = [] {
		auto list = std::vector<UsageEventKey>();
		list.reserve(std::size(kKeys));
		for (const auto &[key, description] : kKeys) {
			// Keys must stay Latin-1, while descriptions are decoded as UTF-8, so this source has
			// to be compiled with UTF-8 literals.
			list.push_back({
				QString::fromLatin1(key),
				QString::fromUtf8(description),
			});
		}
		return list;
	}();
	return result;
}

const std::map<QString, QString> &eventTypeNames() {
	static const auto result = [] {
		auto map = std::map<QString, QString>();
		for (const auto &entry : eventTypeKeys()) {
			// Emplace keeps the first entry of a repeated key, while the list would still hold
			// both.
			map.emplace(entry.key, entry.description);
		}
		return map;
	}();
	return result;
}

QString eventTypeName(const QString &key) {
	const auto &names = eventTypeNames();
	const auto i = names.find(key);
	// An unknown key comes back unchanged: "shape_switch" gives "替换形状", but "shape_other" gives
	// "shape_other".
	return (i != names.end()) ? i->second : key;
}

} // namespace Data
