/* Asks for the messages of fr between two plain lines. */
a
$MESSAGE_LIST:fr$
b
