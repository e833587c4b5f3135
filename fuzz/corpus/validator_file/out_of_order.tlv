<X>
<Coin01>1</Coin01>
<Coin00>70000</Coin00>
<NotesValidatorRequiresKey>1</NotesValidatorRequiresKey>
</X>
