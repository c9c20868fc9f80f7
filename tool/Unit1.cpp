// The line tool form.
