#include <QCoreApplication>
#include <QHash>
#include <cstdio>

int main(int argc, char *argv[])
{
    qSetGlobalQHashSeed(0);
    QCoreApplication app(argc, argv);
    std::printf("Mirovane %s\n", MIROVANE_VERSION);
    return 0;
}
