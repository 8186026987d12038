/* Template of an enumeration whose enumerators take the place of $ID_LIST$. */
enum Id {
    $ID_LIST$
};
