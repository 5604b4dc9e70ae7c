// Resets a user's password with another administrator's credentials, from the
// sign-in page: a short session of the administrator's own, never the page's
// session token, closed again whatever happens.
import { invokeCommand } from './bridge';

interface LoginReply {
  token: string;
  user: { permissions: string[] };
}

type UserRow = Record<string, unknown> & { username?: unknown };

function request(token: string | null, operation: string, args: Record<string, unknown>): Promise<unknown> {
  return invokeCommand('stock_request', { token, operation, args });
}

export async function resetPasswordWithAdmin(
  targetUsername: string,
  adminUsername: string,
  adminPassword: string,
  newPassword: string,
): Promise<void> {
  let token: string | null = null;
  try {
    const login = (await request(null, 'auth.login', { username: adminUsername, password: adminPassword })) as LoginReply;
    token = login.token;
    if (!login.user.permissions.includes('users.manage')) throw new Error('FORBIDDEN');
    const users = (await request(token, 'catalog.list', { entity: 'users' })) as UserRow[];
    const wanted = targetUsername.trim().toLowerCase();
    const target = users.find((row) => typeof row.username === 'string' && row.username.toLowerCase() === wanted);
    if (!target) throw new Error('NOT_FOUND');
    await request(token, 'catalog.save', { entity: 'users', record: { ...target, password: newPassword } });
  } finally {
    if (token !== null) await request(token, 'auth.logout', {}).catch(() => {});
  }
}
