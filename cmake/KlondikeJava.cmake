# JDK discovery for the Java bridge and the Java side. FindJNI and FindJava look for the JDK
# through JAVA_HOME; when the caller's environment has none, point them at the Debian JDK.
set(KLONDIKE_DEFAULT_JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS ${KLONDIKE_DEFAULT_JAVA_HOME})
    set(ENV{JAVA_HOME} ${KLONDIKE_DEFAULT_JAVA_HOME})
endif()
