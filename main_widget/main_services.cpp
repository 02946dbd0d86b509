#include "main_widget/main_services.h"

namespace Main {
namespace {

Services &ServicesInstance() {
	static auto result = Services();
	return result;
}

Links &LinksInstance() {
	static auto result = Links();
	return result;
}

} // namespace

void SetServices(Services services) {
	ServicesInstance() = std::move(services);
}

const Services &InstalledServices() {
	return ServicesInstance();
}

void SetLinks(Links links) {
	LinksInstance() = std::move(links);
}

const Links &InstalledLinks() {
	return LinksInstance();
}

} // namespace Main
