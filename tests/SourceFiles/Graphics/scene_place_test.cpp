#include "scene_fixture.h"

#include "Graphics/widgets/scene_services.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;

constexpr auto kA = QRectF(40., 40., 60., 40.);

SolidElement *AddKind(Canvas &canvas, Type kind) {
	auto options = SolidElement::Options();
	options.kind = int(kind);
	options.rfid = (kind == Type::Rfid);
	return AddSolid(canvas, kA, options);
}

void MakeContinuous(Graphics::Scene *scene) {
	auto label = scene->Template()->label();
	label.labelType = 1;
	scene->Template()->bindLabel(label);
}

// Drops the data on the scene; whether the drop was accepted.
bool Drop(Graphics::Scene *scene, QMimeData *data, bool acceptedBefore = false) {
	auto e = QGraphicsSceneDragDropEvent(QEvent::GraphicsSceneDrop);
	e.setMimeData(data);
	e.setScenePos(QPointF(10., 10.));
	e.setProposedAction(Qt::CopyAction);
	e.setPossibleActions(Qt::CopyAction);
	e.setAccepted(acceptedBefore);
	QCoreApplication::sendEvent(scene, &e);
	return e.isAccepted();
}

[[nodiscard]] std::unique_ptr<QMimeData> PaletteDrag(QVariant kind) {
	auto result = std::make_unique<QMimeData>();
	result->setProperty(Graphics::Scene::graphicsDragPropertyName(), kind);
	return result;
}

TEST(ScenePlacement, PaletteClicksKeepTheLimits) {
	struct Case {
		const char *name = "";
		Type present;
		bool continuous = false;
		Type applied;
		QString toast;
	};
	for (const auto &entry : {
			Case{ "second table", Type::Table, false, Type::Table, "Maximum one table allowed" },
			Case{ "second RFID", Type::Rfid, false, Type::Rfid, "Only one RFID allowed per label" },
			Case{ "RFID on a roll", Type::Text, true, Type::Rfid, "Continuous Labels Not Support RFID Print" } }) {
		auto canvas = Canvas();
		const auto scene = canvas.scene();
		AddKind(canvas, entry.present);
		if (entry.continuous) {
			MakeContinuous(scene);
		}
		scene->onGraphicsApplies(entry.applied, QString(), false);
		EXPECT_EQ(scene->itemList(false).size(), 1) << entry.name;
		EXPECT_EQ(canvas.view()->undoStack()->count(), 0) << entry.name;
		EXPECT_EQ(ToastTexts(canvas.mainWidget()), QStringList{ entry.toast }) << entry.name;
	}
}

TEST(ScenePlacement, PaletteDropsKeepTheLimitsAndTheirAcceptance) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	AddKind(canvas, Type::Table);
	const auto table = PaletteDrag(int(Type::Table));
	// A second table is refused, the drop accepted.
	EXPECT_TRUE(Drop(scene, table.get()));
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ "Maximum one table allowed" });

	// An RFID element on a roll: refused, the acceptance as it came.
	MakeContinuous(scene);
	const auto rfid = PaletteDrag(int(Type::Rfid));
	EXPECT_FALSE(Drop(scene, rfid.get(), false));
	EXPECT_TRUE(Drop(scene, rfid.get(), true));
	EXPECT_EQ(scene->itemList(false).size(), 1);
	EXPECT_EQ(canvas.view()->undoStack()->count(), 0);
}

TEST(ScenePlacement, DropsOfNothingUsableAreRejected) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	auto empty = QMimeData();
	EXPECT_FALSE(Drop(scene, &empty, true));
	auto text = QMimeData();
	text.setText(QString());
	EXPECT_FALSE(Drop(scene, &text, true));

	// Missing files and other suffixes are skipped; label files open.
	auto opened = QStringList();
	auto services = Graphics::SceneServices();
	services.openLabelFile = [&](const QString &path) { opened.push_back(path); };
	Graphics::SetSceneServices(services);
	const auto dir = QTemporaryDir();
	const auto label = dir.path() + "/a.korvid";
	const auto other = dir.path() + "/a.txt";
	for (const auto &path : { label, other }) {
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("{}");
	}
	auto files = QMimeData();
	files.setUrls({
		QUrl::fromLocalFile(dir.path() + "/missing.png"),
		QUrl::fromLocalFile(other),
		QUrl::fromLocalFile(label),
	});
	EXPECT_TRUE(Drop(scene, &files));
	EXPECT_EQ(opened, QStringList{ label });
	EXPECT_TRUE(scene->itemList(false).isEmpty());
	Graphics::SetSceneServices({});
}

} // namespace
