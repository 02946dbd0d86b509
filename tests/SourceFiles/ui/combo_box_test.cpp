/*
 * Checks combo boxes mainly through the exact order of the signals they emit, then through current
 * row, text, popup, cursors and colours. A recorder turns signals into log lines; a test acts on
 * the combo, takes the log, which empties it, and compares. The fixture drops the signals of its
 * own setup, so a log starts with the test's first action. Other tests delete the combo or its
 * window in the middle of an operation, and the last group covers Ui::ComboBox, which adds its own
 * defaults and wheel handling.
 */
#include "ui/widgets/combo_box.h"

#include "ui/widgets/combo_popup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringListModel>
#include <QtGui/QCursor>
#include <QtGui/QFocusEvent>
#include <QtGui/QHoverEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Ui::CustomComboBox;
using Log = std::vector<std::string>;

// Every signal of a combo as one line of a log; highlights only on request.
struct Recorder {
	Recorder(CustomComboBox *combo, bool highlights = false) {
		// The handlers below copy this lambda and with it the recorder's this, so a recorder must
		// stay at the address where it was built.
		const auto add = [this](std::string line) {
			log.push_back(std::move(line));
		};
		const auto text = [](const QString &value) {
			return value.toStdString();
		};
		// The context object is the receiver, so the connections end with the recorder. A recorder
		// local to a test can therefore go before the combo does without leaving handlers that
		// write to a dead log.
		const auto on = [&](auto signal, auto handler) {
			QObject::connect(combo, signal, &context, handler);
		};
		on(&CustomComboBox::currentIndexChanged, [=](int i) {
			add("index:" + std::to_string(i));
		});
		on(&CustomComboBox::currentTextChanged, [=](const QString &t) {
			add("text:" + text(t));
		});
		on(&CustomComboBox::editTextChanged, [=](const QString &t) {
			add("edit:" + text(t));
		});
		on(&CustomComboBox::activated, [=](int i) {
			add("activated:" + std::to_string(i));
		});
		on(&CustomComboBox::textActivated, [=](const QString &t) {
			add("textActivated:" + text(t));
		});
		if (highlights) {
			on(&CustomComboBox::highlighted, [=](int i) {
				add("highlighted:" + std::to_string(i));
			});
			on(&CustomComboBox::textHighlighted, [=](const QString &t) {
				add("textHighlighted:" + text(t));
			});
		}
	}

	// Hands over the log and leaves it empty, so each comparison covers only what was emitted
	// since the previous call.
	Log take() {
		return std::exchange(log, {});
	}

	QObject context;
	Log log;
};

struct Fixture {
	explicit Fixture(QStringList items = {}, bool editable = false) {
		combo->setEditable(editable);
		combo->addItems(items);
		// Adding the first item to an empty combo makes it current and emits signals; they belong
		// to the setup, not to the test.
		recorder.take();
	}

	// The order of these members matters: the combo needs the window and the recorder needs the
	// combo. Destruction runs backwards, so the recorder disconnects first and the window deletes
	// the combo last.
	QWidget window;
	CustomComboBox *combo = new CustomComboBox(&window, st::defaultComboBox);
	Recorder recorder{ combo };
};

TEST(ComboBoxTest, FirstItemBecomesCurrent) {
	auto f = Fixture();
	auto highlights = Recorder(f.combo, true);
	f.combo->addItem("A", 7);
	EXPECT_EQ(highlights.take(), (Log{
		"highlighted:0",
		"textHighlighted:A",
		"index:0",
		"text:A",
	}));
	f.combo->addItem("B");
	// None of these three calls may change anything: 0 is already current, and with two items -2
	// and 2 lie outside the accepted range of -1 to 1.
	f.combo->setCurrentIndex(0);
	f.combo->setCurrentIndex(-2);
	f.combo->setCurrentIndex(2);
	EXPECT_TRUE(highlights.take().empty());
	EXPECT_EQ(f.combo->currentIndex(), 0);
	EXPECT_EQ(f.combo->currentText(), "A");
	EXPECT_EQ(f.combo->currentData().toInt(), 7);
	EXPECT_EQ(f.combo->count(), 2);
	EXPECT_FALSE(f.combo->itemData(2).isValid());
	EXPECT_TRUE(f.combo->itemText(-1).isEmpty());
	EXPECT_EQ(
		f.combo->itemData(0, Qt::TextAlignmentRole).toInt(),
		int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST(ComboBoxTest, ClearingTheCurrentItem) {
	{
		auto f = Fixture({ "A", "B" });
		f.combo->setCurrentIndex(-1);
		EXPECT_EQ(f.recorder.take(), (Log{ "index:-1", "text:" }));
		EXPECT_TRUE(f.combo->currentText().isEmpty());
		EXPECT_FALSE(f.combo->currentData().isValid());
	}
	{
		auto f = Fixture({ "A", "B" }, true);
		// An editable combo keeps its edit text when the current item goes, so only the index is
		// reported and "A" stays readable.
		f.combo->setCurrentIndex(-1);
		EXPECT_EQ(f.recorder.take(), (Log{ "index:-1" }));
		EXPECT_EQ(f.combo->currentText(), "A");
	}
	{
		auto f = Fixture({ "A", "B" });
		f.combo->setCurrentIndex(1);
		f.recorder.take();
		f.combo->clear();
		EXPECT_EQ(f.recorder.take(), (Log{ "index:-1", "text:" }));
		EXPECT_EQ(f.combo->count(), 0);
		// After a clear the combo counts as empty again, so the next item becomes current just as
		// the very first one did.
		f.combo->addItem("C");
		EXPECT_EQ(f.recorder.take(), (Log{ "index:0", "text:C" }));
	}
}

TEST(ComboBoxTest, RemoveItem) {
	struct Case {
		QStringList items;
		int current;
		int remove;
		int expectedRow;
		QString expectedText;
		Log expectedLog;
	};
	// Index and text are reported separately, each only if it changed. Removing current row 2 of
	// three moves to row 1: both change. Removing row 0 below current row 2 renumbers "C" to 1:
	// index only. Removing current row 1 brings "C" up into the same row: text only. Rows 5 and -1
	// don't exist, so nothing happens.
	const auto cases = std::vector<Case>{
		{ { "A", "B", "C" }, 2, 2, 1, "B", { "index:1", "text:B" } },
		{ { "A" }, 0, 0, -1, "", { "index:-1", "text:" } },
		{ { "A", "B", "C" }, 2, 0, 1, "C", { "index:1" } },
		{ { "A", "B", "C" }, 0, 2, 0, "A", {} },
		{ { "A", "B", "C" }, 1, 1, 1, "C", { "text:C" } },
		{ { "A", "B" }, 0, 5, 0, "A", {} },
		{ { "A", "B" }, 0, -1, 0, "A", {} },
	};
	for (const auto &c : cases) {
		auto f = Fixture(c.items);
		f.combo->setCurrentIndex(c.current);
		f.recorder.take();
		f.combo->removeItem(c.remove);
		EXPECT_EQ(f.combo->currentIndex(), c.expectedRow) << c.remove;
		EXPECT_EQ(f.combo->currentText(), c.expectedText) << c.remove;
		EXPECT_EQ(f.recorder.take(), c.expectedLog) << c.remove;
	}
}

// The list moves its own current row while a row goes; that move is no
// highlight of the combo's, whose rows are renumbered only afterwards.
TEST(ComboBoxTest, RemovingReportsNoStaleHighlight) {
	struct Case {
		int current;
		int remove;
		Log expected;
	};
	const auto cases = std::vector<Case>{
		{ 0, 0, { "text:B" } },
		{ 2, 2, { "index:1", "text:B" } },
		{ 1, 1, { "text:C" } },
	};
	for (const auto &c : cases) {
		auto f = Fixture({ "A", "B", "C" });
		f.combo->setCurrentIndex(c.current);
		auto highlights = Recorder(f.combo, true);
		f.combo->removeItem(c.remove);
		EXPECT_EQ(highlights.take(), c.expected) << c.remove;
		// Given no valid index, the highlighted text must match the current item, so nothing of
		// the removed row lingers there.
		EXPECT_EQ(
			f.combo->getHighlightedText(QModelIndex()),
			f.combo->currentText()) << c.remove;
	}
}

TEST(ComboBoxTest, RemoveWithoutCurrentEmptiesTheEditText) {
	auto f = Fixture({ "A", "B" }, true);
	f.combo->setCurrentText("typed");
	// An unknown text is accepted when the combo is editable: the text is reported first, then the
	// loss of the current item.
	EXPECT_EQ(f.recorder.take(), (Log{ "text:typed", "index:-1" }));
	EXPECT_EQ(f.combo->currentIndex(), -1);
	// The removed row has nothing to do with the typed text, yet with no current item the edit is
	// emptied all the same.
	f.combo->removeItem(1);
	EXPECT_EQ(f.recorder.take(), (Log{ "text:" }));
	EXPECT_TRUE(f.combo->currentText().isEmpty());
	EXPECT_EQ(f.combo->count(), 1);
}

TEST(ComboBoxTest, SetCurrentText) {
	auto f = Fixture({ "Alpha", "Beta" });
	f.combo->setCurrentText("beta"); // Case matters.
	f.combo->setCurrentText("Gamma"); // Not editable: ignored.
	EXPECT_TRUE(f.recorder.take().empty());
	f.combo->setCurrentText("Beta");
	EXPECT_EQ(f.recorder.take(), (Log{ "index:1", "text:Beta" }));
}

TEST(ComboBoxTest, SetModelCopiesOtherModelsIntoOwnItems) {
	auto f = Fixture({ "A" });
	auto source = QStringListModel(QStringList{ "x", "y", "z" });
	// A model that isn't a QStandardItemModel is copied row by row into one the combo owns, as the
	// checks on pointer and parent show.
	f.combo->setModel(&source);
	const auto copy = f.combo->view()->model();
	ASSERT_NE(copy, &source);
	EXPECT_EQ(copy->parent(), f.combo);
	EXPECT_EQ(f.combo->count(), 3);
	EXPECT_EQ(f.combo->itemText(2), "z");
	// The current item and the text stay as they were.
	EXPECT_EQ(f.combo->currentIndex(), 0);
	EXPECT_EQ(f.combo->currentText(), "A");
	// Only now does the combo read a text from the new rows: row 1 is "y".
	f.combo->setCurrentIndex(1);
	EXPECT_EQ(f.recorder.take(), (Log{ "index:1", "text:y" }));

	auto own = QStandardItemModel();
	own.appendRow(new QStandardItem("own"));
	// A QStandardItemModel is used directly, with no copy.
	f.combo->setModel(&own);
	EXPECT_EQ(f.combo->view()->model(), &own);

	// With no model every call below has to be harmless. It also takes the combo off `own`, which
	// is declared after f and so destroyed before it.
	f.combo->setModel(nullptr);
	EXPECT_EQ(f.combo->count(), 0);
	f.combo->addItem("ignored");
	f.combo->setCurrentIndex(0);
	f.combo->removeItem(0);
	f.combo->showPopup();
	EXPECT_FALSE(f.combo->isPopupShown());
	EXPECT_FALSE(f.combo->itemData(0).isValid());
}

TEST(ComboBoxTest, EditorAlignment) {
	auto f = Fixture();
	const auto &st = st::defaultComboBox;
	const auto edit = f.combo->lineEdit();
	f.combo->setComboBoxEditorAlign(Ui::AlignmentRight);
	EXPECT_EQ(edit->alignment(), Qt::AlignRight);
	// Right alignment replaces the style's right margin with a scaled 2; centering, below, brings
	// the style's margin back.
	EXPECT_EQ(
		edit->textMargins(),
		QMargins(st.textMarginLeft, 0, style::ConvertScale(2), 0));
	f.combo->setComboBoxEditorAlign(Ui::AlignmentCenter);
	EXPECT_EQ(edit->alignment(), Qt::AlignCenter);
	EXPECT_EQ(
		edit->textMargins(),
		QMargins(st.textMarginLeft, 0, st.textMarginRight, 0));
}

TEST(ComboBoxTest, ItemAlignmentReachesEveryItem) {
	auto f = Fixture({ "A", "B" });
	// Set between adding "B" and "C", so the loop covers both items that already exist and items
	// added later.
	f.combo->setComboBoxItemAlign(Ui::AlignmentCenter);
	f.combo->addItem("C");
	for (auto row = 0; row != 3; ++row) {
		EXPECT_EQ(
			f.combo->itemData(row, Qt::TextAlignmentRole).toInt(),
			int(Qt::AlignHCenter | Qt::AlignVCenter));
	}
	// A value outside the enum falls back to left alignment.
	EXPECT_EQ(
		Ui::itemAlignment(Ui::ComboBoxAlignment(7)),
		Qt::AlignLeft | Qt::AlignVCenter);
}

[[nodiscard]] QImage ButtonImage(QPushButton *button) {
	return button->icon().pixmap(button->iconSize()).toImage();
}

// Takes the style image through QIcon::pixmap as ButtonImage does, so both sides are scaled alike
// before they are compared.
[[nodiscard]] QImage StyleImage(const style::internal::Image &image) {
	return QIcon(QPixmap::fromImage(image.ensureImage())).pixmap(
		QSize(st::defaultComboBox.arrowWidth, st::defaultComboBox.arrowHeight)
	).toImage();
}

TEST(ComboBoxTest, ArrowResetsToTheFirstItemWhileOpen) {
	auto f = Fixture({ "A", "B", "C" });
	f.window.setGeometry(0, 0, 400, 400);
	f.window.show();
	f.combo->move(10, 10);
	f.combo->show();
	// The arrow turns into the clear image only if another row than the first is current when the
	// popup opens.
	f.combo->setCurrentIndex(2);
	const auto button = f.combo->arrowButton();
	EXPECT_EQ(ButtonImage(button), StyleImage(st::defaultComboBox.arrow));

	button->click();
	QCoreApplication::processEvents();
	ASSERT_TRUE(f.combo->isPopupShown());
	EXPECT_EQ(ButtonImage(button), StyleImage(st::defaultComboBox.clear));
	f.recorder.take();

	// With the popup open and row 2 current, this click does two things: it closes the popup and
	// goes back to row 0.
	button->click();
	QCoreApplication::processEvents();
	EXPECT_FALSE(f.combo->isPopupShown());
	EXPECT_EQ(f.combo->currentIndex(), 0);
	EXPECT_EQ(f.recorder.take(), (Log{ "index:0", "text:A" }));

	// At the first item the arrow only toggles.
	button->click();
	QCoreApplication::processEvents();
	EXPECT_EQ(
		ButtonImage(button),
		StyleImage(st::defaultComboBox.arrowFocus));
	button->click();
	QCoreApplication::processEvents();
	EXPECT_FALSE(f.combo->isPopupShown());
	EXPECT_TRUE(f.recorder.take().empty());
}

// Each run deletes the combo from inside one of its own signals. The code that emitted the signal
// is still on the stack then, so it must touch no member after the handler returns.
TEST(ComboBoxTest, HandlersMayDestroyTheCombo) {
	auto step = 0;
	const auto run = [&](auto connectDelete, auto act) {
		++step;
		auto window = QWidget();
		auto combo = new CustomComboBox(&window, st::defaultComboBox);
		combo->addItems({ "A", "B", "C" });
		// Becomes null when the combo is deleted, which proves that the handler really ran.
		auto weak = QPointer<CustomComboBox>(combo);
		connectDelete(combo);
		act(combo);
		EXPECT_TRUE(weak.isNull()) << step;
	};
	const auto onIndex = [](CustomComboBox *combo) {
		QObject::connect(combo, &CustomComboBox::currentIndexChanged, [=] {
			delete combo;
		});
	};
	const auto onActivated = [](CustomComboBox *combo) {
		QObject::connect(combo, &CustomComboBox::activated, [=] {
			delete combo;
		});
	};
	const auto onText = [](CustomComboBox *combo) {
		QObject::connect(combo, &CustomComboBox::currentTextChanged, [=] {
			delete combo;
		});
	};
	const auto key = [](int key) {
		return [=](CustomComboBox *combo) {
			auto e = QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
			QCoreApplication::sendEvent(combo, &e);
		};
	};
	run(onIndex, key(Qt::Key_Down));
	run(onActivated, key(Qt::Key_Down));
	// Removing current row 0 puts "B" into the same row, so the text signal is the one that fires,
	// not the index signal.
	run(onText, [](CustomComboBox *combo) { combo->removeItem(0); });
	run([&](CustomComboBox *combo) {
		// The row is set before connecting, or the handler would delete the combo during setup.
		// Removing row 0 then renumbers the current row from 2 to 1, which emits the index signal.
		combo->setCurrentIndex(2);
		onIndex(combo);
	}, [](CustomComboBox *combo) { combo->removeItem(0); });
	run(onIndex, [](CustomComboBox *combo) { combo->clear(); });
	run(onActivated, [](CustomComboBox *combo) {
		combo->setEditable(true);
		combo->lineEdit()->setText("typed");
		auto e = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
		QCoreApplication::sendEvent(combo->lineEdit(), &e);
	});
	// The focus leaving commits the typed text.
	run(onActivated, [](CustomComboBox *combo) {
		combo->setEditable(true);
		combo->lineEdit()->setText("typed");
		// Away from the arrow button, since a focus loss with the cursor over that button doesn't
		// commit the text.
		QCursor::setPos(790, 590);
		auto e = QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason);
		QCoreApplication::sendEvent(combo->lineEdit(), &e);
	});
}

TEST(ComboBoxTest, DestroyingTheWindowFirstLeavesNoPopupBehind) {
	auto window = std::make_unique<QWidget>();
	auto holder = QWidget();
	auto combo = new CustomComboBox(window.get(), st::defaultComboBox);
	combo->addItem("A");
	// The popup is created while the combo is still in the first window and stays tied to it after
	// the combo moves to the holder. Resetting the window then destroys the popup but not the
	// combo.
	auto popup = QPointer<QWidget>(combo->popupWidget());
	combo->setParent(&holder);
	combo->showPopup();
	ASSERT_TRUE(combo->isPopupShown());
	window.reset();
	EXPECT_TRUE(popup.isNull());
	EXPECT_EQ(combo->popupWidget(), nullptr);
	EXPECT_FALSE(combo->isPopupShown());
	// Both calls have to cope with the popup being gone.
	combo->showPopup();
	combo->hidePopup();
	EXPECT_EQ(combo->currentText(), "A");
}

TEST(ComboBoxTest, LookAndCursorsFollowTheState) {
	auto f = Fixture({ "A", "B" });
	f.window.setGeometry(0, 0, 400, 400);
	f.window.show();
	f.combo->setGeometry(10, 10, 208, 40);
	f.combo->show();
	const auto &st = st::defaultComboBox;
	// The text colour is applied through the line edit's style sheet, so looking for a colour name
	// there tells which state is drawn.
	const auto sheet = [&] {
		return f.combo->lineEdit()->styleSheet();
	};
	// Moves the real cursor as well as sending the event, so that both give the same position.
	const auto hover = [&](QEvent::Type type, QPoint local) {
		QCursor::setPos(f.combo->mapToGlobal(local));
		auto e = QHoverEvent(type, local, local);
		QCoreApplication::sendEvent(f.combo, &e);
	};
	EXPECT_TRUE(sheet().contains(st.textFg->c.name()));

	hover(QEvent::HoverEnter, { 20, 20 });
	EXPECT_TRUE(sheet().contains(st.textFgHover->c.name()));
	EXPECT_EQ(f.combo->cursor().shape(), Qt::PointingHandCursor);
	EXPECT_EQ(f.combo->lineEdit()->cursor().shape(), Qt::PointingHandCursor);

	f.combo->setEditable(true);
	hover(QEvent::HoverMove, { 21, 20 });
	EXPECT_EQ(f.combo->cursor().shape(), Qt::IBeamCursor);
	EXPECT_EQ(f.combo->lineEdit()->cursor().shape(), Qt::IBeamCursor);
	EXPECT_EQ(
		f.combo->arrowButton()->cursor().shape(),
		Qt::PointingHandCursor);
	EXPECT_TRUE(f.combo->lineEdit()->isEnabled());
	EXPECT_FALSE(f.combo->lineEdit()->isReadOnly());

	f.combo->showPopup();
	EXPECT_TRUE(sheet().contains(st.textFgFocus->c.name()));
	// Closing the popup returns to the plain colour, although the last hover event was inside the
	// combo.
	f.combo->hidePopup();
	EXPECT_TRUE(sheet().contains(st.textFg->c.name()));

	f.combo->setDisabled(true);
	EXPECT_TRUE(sheet().contains(st.textFgDisabled->c.name()));
	f.combo->setEnabled(true);

	hover(QEvent::HoverLeave, { -1, -1 });
	QCursor::setPos(790, 590);
	hover(QEvent::HoverLeave, { -1, -1 });
	// The combo must drop its cursor altogether; setting an arrow shape would leave this attribute
	// on.
	EXPECT_FALSE(f.combo->testAttribute(Qt::WA_SetCursor));
	EXPECT_TRUE(sheet().contains(st.textFg->c.name()));
}

// Ui::ComboBox and its reactive base.

TEST(ReactiveComboBoxTest, StartsWithEmptyGeometryAtOrigin) {
	auto parent = QWidget();
	auto combo = Ui::ComboBox(&parent);
	EXPECT_TRUE(combo.geometry().isEmpty());
	EXPECT_EQ(combo.pos(), QPoint(0, 0));
	EXPECT_EQ(combo.width(), 0);
	EXPECT_EQ(combo.insertPolicy(), CustomComboBox::NoInsert);
	EXPECT_EQ(combo.cursor().shape(), Qt::PointingHandCursor);
	combo.setGeometry(5, 6, 200, 40);
	EXPECT_EQ(combo.geometry(), QRect(5, 6, 200, 40));
}

TEST(ReactiveComboBoxTest, CommittedTextIsNeverAdded) {
	auto parent = QWidget();
	auto combo = Ui::ComboBox(&parent);
	combo.addItems({ "A", "B" });
	combo.setEditable(true);
	auto recorder = Recorder(&combo);
	combo.lineEdit()->setText("typed");
	auto e = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
	// Return commits the text, but under NoInsert no item is added: the current row becomes -1 and
	// the typed text stays.
	QCoreApplication::sendEvent(combo.lineEdit(), &e);
	EXPECT_EQ(combo.count(), 2);
	EXPECT_EQ(combo.currentIndex(), -1);
	EXPECT_EQ(combo.currentText(), "typed");
	EXPECT_EQ(recorder.take(), (Log{
		"edit:typed",
		"text:typed",
		"index:-1",
	}));
}

TEST(ReactiveComboBoxTest, WheelChangesNothingAndStaysInTheCombo) {
	auto area = QScrollArea();
	area.setGeometry(0, 0, 300, 200);
	auto content = new QWidget();
	// Ten times as high as the area, so there is something to scroll if a wheel event gets
	// through.
	content->resize(280, 2000);
	area.setWidget(content);
	area.show();
	auto combo = new Ui::ComboBox(content);
	combo->setGeometry(10, 10, 200, 40);
	combo->show();
	combo->addItems({ "A", "B", "C" });
	combo->setCurrentIndex(1);
	auto streamed = 0;
	combo->events() | rpl::start_with_next([&](gsl::not_null<QEvent*> e) {
		if (e->type() == QEvent::Wheel) {
			++streamed;
		}
	}, combo->lifetime());

	const auto local = QPointF(20, 20);
	for (const auto delta : { -120, 120 }) {
		auto e = QWheelEvent(
			local,
			QPointF(combo->mapToGlobal(local.toPoint())),
			QPoint(),
			QPoint(0, delta),
			Qt::NoButton,
			Qt::NoModifier,
			Qt::NoScrollPhase,
			false);
		// Starts out ignored, so the accepted flag checked below isn't just its initial value. Qt
		// passes an ignored wheel event on to the parent widgets, here the scroll area.
		e.ignore();
		QCoreApplication::sendEvent(combo, &e);
		EXPECT_TRUE(e.isAccepted());
	}
	// Both events still reach the events() stream, even though the combo does nothing with them.
	EXPECT_EQ(streamed, 2);
	EXPECT_EQ(combo->currentIndex(), 1);
	EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

} // namespace
