import './shell/app.css';
import { createRoot } from 'react-dom/client';

createRoot(document.getElementById('root')!).render(<p>Korvel Depot One</p>);
